// The CRC-16 that LZH headers carry for each member's decoded bytes (polynomial 0xA001,
// reflected, starting from 0).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolven::lzh {

// The CRC of `n` more bytes following bytes whose CRC was `crc`. Never fails.
uint16_t crc16_update(uint16_t crc, const uint8_t* data, size_t n);

} // namespace tolven::lzh
