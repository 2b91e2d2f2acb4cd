#include "host_app/Host_Application.h"

#include <algorithm>
#include <vector>

namespace {

uint64_t Name_Hash(std::string_view name) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

}  // namespace

Host_Application::Host_Application() : ARefCountMan("Host") {
    counts_[CLASSES].name = "(other classes)";
}

Host_Application::~Host_Application() = default;

Host_Application::Class_Count* Host_Application::Find(std::string_view name, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask, probes = 0; probes < slots_.size(); i = (i + 1) & mask, ++probes) {
        Class_Count* entry = slots_[i].load(std::memory_order_acquire);
        if (!entry) return nullptr;
        if (entry->hash == hash && entry->name == name) return entry;
    }
    return nullptr;
}

Host_Application::Class_Count& Host_Application::Find_Or_Add(std::string_view name) {
    const uint64_t hash = Name_Hash(name);
    if (Class_Count* found = Find(name, hash)) return *found;
    std::lock_guard lock(adding_);
    if (Class_Count* found = Find(name, hash)) return *found;
    const size_t index = used_.load();
    if (index == CLASSES) return counts_[CLASSES];
    Class_Count& entry = counts_[index];
    entry.name = std::string(name);
    entry.hash = hash;
    const size_t mask = slots_.size() - 1;
    size_t slot = hash & mask;
    while (slots_[slot].load()) slot = (slot + 1) & mask;
    // Published complete: a reader that finds the slot sees the name and the hash.
    slots_[slot].store(&entry, std::memory_order_release);
    used_.store(index + 1, std::memory_order_release);
    return entry;
}

void Host_Application::RegisterObject(int, LPCTSTR class_name) {
    Class_Count& count = Find_Or_Add(class_name ? class_name : "");
    count.live.fetch_add(1);
    count.registered.fetch_add(1);
}

void Host_Application::UnregisterObject(int, LPCTSTR class_name) {
    const std::string_view name = class_name ? class_name : "";
    Class_Count* count = Find(name, Name_Hash(name));
    if (!count && used_.load() == CLASSES) count = &counts_[CLASSES];
    long live = count ? count->live.load() : 0;
    while (live > 0 && !count->live.compare_exchange_weak(live, live - 1)) {
    }
    if (live <= 0) unmatched_.fetch_add(1);
}

long Host_Application::Live(const std::string& class_name) const {
    const Class_Count* count = Find(class_name, Name_Hash(class_name));
    return count ? count->live.load() : 0;
}

long Host_Application::Live_Total() const {
    long total = counts_[CLASSES].live.load();
    for (size_t i = 0, n = used_.load(std::memory_order_acquire); i < n; ++i)
        total += counts_[i].live.load();
    return total;
}

long Host_Application::Unmatched() const {
    return unmatched_.load();
}

long Host_Application::Registered_Total() const {
    long total = counts_[CLASSES].registered.load();
    for (size_t i = 0, n = used_.load(std::memory_order_acquire); i < n; ++i)
        total += counts_[i].registered.load();
    return total;
}

std::string Host_Application::Describe() const {
    std::vector<std::pair<std::string, long>> live;
    for (size_t i = 0, n = used_.load(std::memory_order_acquire); i < n; ++i)
        live.emplace_back(counts_[i].name, counts_[i].live.load());
    live.emplace_back(counts_[CLASSES].name, counts_[CLASSES].live.load());
    std::sort(live.begin(), live.end());
    std::string text;
    for (const auto& [name, n] : live) {
        if (n == 0) continue;
        if (!text.empty()) text += ", ";
        text += name + " " + std::to_string(n);
    }
    const long unmatched = unmatched_.load();
    if (unmatched) text += (text.empty() ? "" : ", ") + std::to_string(unmatched) + " unmatched";
    return text.empty() ? "none" : text;
}
