#pragma once

#include <string>

// A copyable value that counts its live instances, so a test can see holders being cloned and
// freed. Tests of one executable run one after another, so a plain counter is enough.
struct CountedRecord {
    static inline int alive = 0;

    CountedRecord() { ++alive; }
    explicit CountedRecord(std::string name_) : name(std::move(name_)) { ++alive; }
    CountedRecord(const CountedRecord& other) : name(other.name) { ++alive; }
    CountedRecord& operator=(const CountedRecord&) = default;
    ~CountedRecord() { --alive; }

    bool operator==(const CountedRecord& other) const { return name == other.name; }

    std::string name;
};
