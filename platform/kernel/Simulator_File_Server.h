// The replay of a recorded receiver stream. Several replays run in step by pausing each one
// (Disable) once its decoded time reaches a common time and resuming it (Enable) when that time
// moves on. A paused replay hands its client nothing, not even bytes already read.
#pragma once

#include "kernel/File_Byte_Server.h"

class Simulator_File_Server : public File_Byte_Server {
  public:
    static constexpr const char* Name = "Simulator_File_Server";
    static const char* ClassName() { return Name; }

    explicit Simulator_File_Server(const char* name = Name, size_t chunk_size = DEFAULT_CHUNK);

    // Safe from any thread and from inside the client's Send.
    void Enable() { Hold(false); }
    void Disable() { Hold(true); }
    bool Is_Enabled() const { return !Held(); }

    bool IsInheritedFrom(const char* name) const override;
};
