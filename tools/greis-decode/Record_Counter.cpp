#include "Record_Counter.h"

Record_Counter::Record_Counter(JAVAD_Base& decoder)
    : Client_Server(Name), Byte_Client(Name), Byte_Server(Name), decoder_(decoder) {
    Switch(&decoder);
}

bool Record_Counter::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name) || Byte_Server::IsInheritedFrom(name) ||
           Byte_Client::IsInheritedFrom(name);
}

bool Record_Counter::Send(Byte_Server& server, CL_Mesg code) {
    if (code == CL_DEMAND) return server.Request(1);
    if (code == CL_END_OF_INPUT) {
        Work_To_End();
        if (after_chunk_) after_chunk_();
        return true;
    }
    if (code != CL_DATA) return Byte_Client::Send(server, code);
    const size_t n = server.Available();
    if (n == 0) return true;
    chunk_.resize(n);
    const unsigned got = server.GetNBytes(chunk_.data(), static_cast<unsigned>(n));
    bytes_ += got;
    Feed(chunk_.data(), got);
    Work();
    if (after_chunk_) after_chunk_();
    return true;
}
