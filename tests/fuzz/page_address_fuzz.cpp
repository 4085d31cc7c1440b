// Arbitrary page-address queries as the browser's entry reads them. An address either gives one
// line saying what is wrong, or what it asks for; a replay written back as a link reads the same,
// and the link has only the bytes that the encoding leaves plain.
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "tools/flight_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  const std::string_view query(reinterpret_cast<const char*>(data), size);
  const PageAddress address = readPageAddress(query);
  if (!address.problem.empty()) {
    if (address.replay) fuzz::fail("a refused address that replays all the same");
    if (address.problem.find('\n') != std::string::npos) fuzz::fail("a problem of two lines");
    for (const char c : address.problem) {
      if (static_cast<unsigned char>(c) < 0x20) fuzz::fail("a control byte in the problem");
    }
    return 0;
  }
  if (address.pace.passesPerSecond && *address.pace.passesPerSecond == 0) {
    fuzz::fail("a pace of no passes a second");
  }
  const auto absent = [&](std::string_view name) { return query.find(name) == query.npos; };
  if (absent("repeat") && absent("scale") && absent("look")) {
    // The page's own settings asked for besides change nothing else.
    const PageAddress more =
        readPageAddress(std::string(query) + "&repeat=host&scale=integer&look=crt");
    if (!more.problem.empty() || more.repeat != RepeatSetting::host ||
        more.scale != PictureScale::integer || more.look != PictureLook::crt) {
      fuzz::fail("repeat, scale or look refused beside a good address");
    }
    if (more.pace != address.pace || more.replay != address.replay) {
      fuzz::fail("repeat, scale or look changes what else the address asks for");
    }
  }
  if (!address.replay) return 0;
  const ReplayScript& link = *address.replay;
  if (link.passes == 0) fuzz::fail("a replay that stops before poll 1");
  for (const ReplayKey& k : link.keys) {
    if (k.pass == 0) fuzz::fail("a key before poll 1");
  }
  const std::string written = writeFlightLink(link.keys, link.passes);
  for (const char c : written) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~:%,&=").find(c) != std::string_view::npos;
    if (!plain) fuzz::fail("a link byte that the encoding should have escaped");
  }
  const PageAddress again = readPageAddress(written);
  if (!again.problem.empty() || !again.replay) fuzz::fail("a written link does not read back");
  if (!(*again.replay == link)) fuzz::fail("a written link reads back differently");
  return 0;
}
