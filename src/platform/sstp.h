// The desktop-mascot client: SSTP requests over TCP to the local machine.
//
// A mascot program listens on a loopback port and speaks the texts it is sent. There is no
// other sign of a running mascot on this platform, so a mascot counts as present exactly when
// a connection to one of its ports is accepted within kSstpTimeoutMs. Each request opens and
// closes its own connection and reads no answer; nothing persists between requests.
//
// Ports: 9801, then 11000. The environment variable TOLVEN_SSTP_PORTS replaces them with a
// comma-separated list tried in order (at most kSstpMaxPorts entries; entries that are not
// port numbers are skipped); set but empty, no mascot is ever asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolven {

inline constexpr size_t kSstpMaxRequest = 2048; // bytes of one request, line ends included
inline constexpr int kSstpTimeoutMs = 200;      // for the connection, and again for the send
inline constexpr size_t kSstpMaxPorts = 8;

// The request for one text, at most kSstpMaxRequest bytes:
//   "SEND SSTP/1.0\r\nSender: S\r\nScript: T\\e\r\nOption: O\r\n\r\n"
// The texts are the caller's bytes (code page 932, as mascots expect without a charset
// line). Each line break inside them (CR, LF or CR LF) becomes the two characters backslash
// and n, the mascot's own line break, so that a text cannot add request lines; other control
// bytes are dropped. In the script, a single-byte backslash becomes two and a percent sign
// backslash-percent, so that the mascot shows the doll's text instead of running it as its
// commands and variables. A script too long for the request is cut at a character boundary (a
// double-byte character or an inserted backslash-n stays whole). Cannot fail.
std::string sstp_request(std::string_view sender, std::string_view script,
                         std::string_view option = {});

// The ports to try, in order: TOLVEN_SSTP_PORTS when it is set, else 9801 and 11000.
// Cannot fail.
std::vector<uint16_t> sstp_ports();

// Connects to 127.0.0.1:`port` and sends `request` whole, each step bounded by `timeout_ms`;
// never blocks longer than twice that. True when every byte was handed to the network.
bool sstp_send_request(uint16_t port, std::string_view request, int timeout_ms = kSstpTimeoutMs);

// Hands `script` (code page 932 bytes) to a desktop mascot as sender "TOLVEN" without option:
// the request goes to each port of sstp_ports in turn until one takes it. True when delivered;
// false when no mascot took it and the caller should show the text its own way.
bool sstp_send(std::string_view script);

} // namespace tolven
