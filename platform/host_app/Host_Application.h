// The host's application object: counts the live data blocks of each class, so that a block
// never released, or released twice, shows.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "host/ARefCountMan.h"

class Host_Application : public ARefCountMan {
  public:
    // Classes counted apart at most; blocks of further classes are counted under one entry.
    static constexpr size_t CLASSES = 128;

    Host_Application();
    ~Host_Application() override;

    void RegisterObject(int kind, LPCTSTR class_name) override;
    void UnregisterObject(int kind, LPCTSTR class_name) override;

    long Live(const std::string& class_name) const;
    long Live_Total() const;
    // Unregistrations of a class that had no live block: a block released twice, or one that
    // was never registered.
    long Unmatched() const;
    long Registered_Total() const;
    // "RawObsBlock 3, TiltData 1" for failure messages.
    std::string Describe() const;

  private:
    // Every block is counted twice on its way (made on a port's thread, released on the
    // host's), so a count is found without a lock: by the hash of the class name in a table
    // whose entries, once there, never change their name.
    // A line each: the threads that make blocks and the one that releases them count different
    // classes at the same time.
    struct alignas(64) Class_Count {
        std::string name;
        uint64_t hash = 0;
        std::atomic<long> live{0};
        std::atomic<long> registered{0};
    };
    Class_Count* Find(std::string_view name, uint64_t hash) const;
    Class_Count& Find_Or_Add(std::string_view name);

    std::array<std::atomic<Class_Count*>, 2 * CLASSES> slots_{};
    std::array<Class_Count, CLASSES + 1> counts_;  // the last one: classes beyond the room
    std::atomic<size_t> used_{0};
    std::mutex adding_;  // a class counted for the first time
    std::atomic<long> unmatched_{0};
};
