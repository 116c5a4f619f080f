#pragma once
#include <cstdint>
#include <string>

namespace orvante {

// The toolkit's two ways of touching the application's strings: reading a
// string's bytes in place, and replacing a string's contents. A string holds
// 0 to 32,767 bytes of code page 437 text.
struct StringBytes {
    const uint8_t* data;
    uint16_t length;
};

inline StringBytes GetStringBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint16_t>(s.size())};
}

inline void AssignStringBytes(std::string& s, const uint8_t* bytes, uint16_t n) {
    s.assign(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace orvante
