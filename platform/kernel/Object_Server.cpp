#include "kernel/Object_Server.h"

bool Object_Client::Send(Object_Server&, CL_Mesg) {
    return false;
}

bool Object_Client::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name) || Client_Server::IsInheritedFrom(name);
}

bool Object_Server::Connect(Object_Client* client) {
    if (!client) return false;
    client_ = client;
    return true;
}

void Object_Server::Disconnect() {
    client_ = nullptr;
}

void Object_Server::Reset_Data() {}

bool Object_Server::Request(unsigned) {
    return true;
}

bool Object_Server::Pass_On(CL_Mesg code) {
    if (!client_) return false;
    client_->Send(*this, code);
    return true;
}

bool Object_Server::Announce() {
    if (!client_) return false;
    client_->Send(*this, CL_DATA);
    return true;
}

bool Object_Server::IsInheritedFrom(const char* name) const {
    return Same_Class_Name(name, Name) || Client_Server::IsInheritedFrom(name);
}
