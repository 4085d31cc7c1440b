/*
 * Turns a key script into a page-address query and reads such a query back into a replay and
 * display settings. Reading splits the raw text at '&', '=', ',' and ':' before any
 * percent-decoding, so an encoded separator inside a value can't break it apart. Each parameter is
 * first collected undecoded, then checked in a fixed order, and the first problem found ends the
 * reading with an address that carries only that problem.
 */
#include "tools/flight_link.h"

#include <charconv>

#include "tools/key_form.h"

namespace tavro {
namespace {

// ':' stays bare although it also parts PASS from KEY: readKeys splits at the first one only, so
// "12:byte:65" gives 12 and "byte:65".
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == ':';
}

std::string percentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Through unsigned char, a byte from 0x80 up gives a kHex index of 8 to 15; a signed char
    // could give a negative one.
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out += ch;
    } else {
      // The high four bits come first: ',' is 0x2C and becomes "%2C".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Every %HH as its byte, either case of hex; a '%' without two hex digits makes it no text.
// '+' stands for itself: the writer never leaves one unencoded.
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' too near the end yields -1 here or for the low digit, so "%4" is refused without
    // reading past the text.
    const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Skips the two digits, and the loop's own step passes the '%'.
    i += 2;
  }
  return out;
}

// Digits only, and all of the text: "12a" fails because parsing stops before its end, and a number
// beyond 64 bits fails through ec.
std::optional<uint64_t> wholeNumber(std::string_view s) {
  if (s.empty() || s[0] < '0' || s[0] > '9') return std::nullopt;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// The text as it may stand in a one-line message: at most 40 bytes, controls as '?'.
std::string shown(std::string_view text) {
  std::string out;
  for (const char ch : text.substr(0, 40)) {
    // Without the cast, bytes of 0x80 and up would count as controls wherever char is signed.
    const auto c = static_cast<unsigned char>(ch);
    out += c < 0x20 || c == 0x7F ? '?' : ch;
  }
  if (text.size() > 40) out += "...";
  return "'" + out + "'";
}

// Gives one part more than there are separators, so "a,,b" has an empty middle part and empty text
// gives one empty part. The parts are views into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(at, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

constexpr std::string_view kKeyAdvice =
    "each item is PASS:KEY, PASS a whole number from 1 on and KEY one printable character, byte:N "
    "or scan:N (N from 0 to 255), percent-encoded";

// The keys' items; a problem names the item at fault.
std::optional<std::vector<ReplayKey>> readKeys(std::string_view value, std::string& problem) {
  std::vector<ReplayKey> keys;
  // split would make one empty item of this, which would then fail for want of a ':'; an empty
  // list is a valid script without keys.
  if (value.empty()) return keys;
  int number = 0;
  for (const std::string_view item : split(value, ',')) {
    ++number;
    // Checked before the item is parsed, so a script of exactly kMostKeyPresses items passes and
    // the next item stops the reading.
    if (keys.size() == kMostKeyPresses) {
      problem = "the keys have more than " + std::to_string(kMostKeyPresses) +
                " items, more than a replay holds";
      return std::nullopt;
    }
    const auto bad = [&](std::string_view what) {
      problem = "keys item " + std::to_string(number) + " " + shown(item) + ": " +
                std::string(what) + "; " + std::string(kKeyAdvice);
      return std::nullopt;
    };
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) return bad("has no ':' between PASS and KEY");
    const std::optional<uint64_t> pass = wholeNumber(item.substr(0, colon));
    if (!pass || *pass == 0) return bad("PASS is not a whole number from 1 on");
    // Decoding waits until the item is cut out, so a comma key written as "%2C" arrives here
    // whole.
    const std::optional<std::string> form = percentDecoded(item.substr(colon + 1));
    if (!form) return bad("KEY has a '%' without two hex digits");
    const std::optional<KeyPress> key = parseKeyForm(*form);
    if (!key) return bad("KEY is no key");
    keys.push_back({*pass, *key});
  }
  return keys;
}

}  // namespace

// Without keys the result is "keys=&passes=N", which readPageAddress takes as a replay with an
// empty script.
std::string writeFlightLink(std::span<const ReplayKey> keys, uint64_t passes) {
  std::string out = "keys=";
  bool first = true;
  for (const ReplayKey& k : keys) {
    if (!first) out += ',';
    first = false;
    out += std::to_string(k.pass) + ':' + percentEncoded(keyFormOf(k.key));
  }
  return out + "&passes=" + std::to_string(passes);
}

PageAddress readPageAddress(std::string_view query) {
  PageAddress address;
  if (query.starts_with('?')) query.remove_prefix(1);
  if (query.empty()) return address;
  // An empty optional means the parameter was absent, while "speed=" or a bare "speed" holds an
  // empty value and still gets checked.
  std::optional<std::string_view> keys, passes, speed, repeat, scale, look;
  // Starts from a fresh PageAddress, so settings already read before the problem are dropped.
  const auto fail = [&](std::string problem) {
    PageAddress bad;
    bad.problem = std::move(problem);
    return bad;
  };
  for (const std::string_view parameter : split(query, '&')) {
    if (parameter.empty()) continue;  // "a=1&&b=2", or a trailing '&'
    const std::size_t eq = parameter.find('=');
    const std::string_view name = parameter.substr(0, eq);
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view{} : parameter.substr(eq + 1);
    std::optional<std::string_view>* slot = name == "keys"     ? &keys
                                            : name == "passes" ? &passes
                                            : name == "speed"  ? &speed
                                            : name == "repeat" ? &repeat
                                            : name == "scale"  ? &scale
                                            : name == "look"   ? &look
                                                               : nullptr;
    // Someone else's parameter (a social site's fbclid, a campaign's utm_source, a setting that
    // the page itself reads): not the program's business.
    if (slot == nullptr) continue;
    // Tests for presence, not content, so a repeated parameter is refused even if its first value
    // was empty.
    if (slot->has_value()) return fail("the address gives " + std::string(name) + " twice");
    *slot = value;
  }

  if (speed) {
    // The pace reader takes a C string, which would end at a decoded "%00" and hide what follows;
    // such a value is therefore replaced by "%" too.
    const std::optional<std::string> text = percentDecoded(*speed);
    // A malformed escape reads as a value the pace reader refuses.
    const std::string value = text && text->find('\0') == std::string::npos ? *text : "%";
    const PaceSettingChoice choice = parsePaceSetting(value.c_str());
    if (!choice.setting) {
      // The pace reader says "TAVRO_SPEED=VALUE: why"; the page names its own parameter.
      const std::size_t named = std::string_view("TAVRO_SPEED=: ").size() + value.size();
      // For the value "abc" the prefix is 14 + 3 = 17 characters. The length comes from the
      // decoded value that the reader saw, while the message shows the raw text from the address.
      return fail("speed " + shown(*speed) + ": " + choice.problem.substr(named));
    }
    address.pace = *choice.setting;
  }
  // The page's own settings, read as their variables are: "NAME=VALUE: why" becomes
  // "NAME 'VALUE': why".
  const auto setting = [&](const std::optional<std::string_view>& raw, const char* name, auto parse,
                           auto& out) -> std::optional<std::string> {
    if (!raw) return std::nullopt;
    const std::optional<std::string> text = percentDecoded(*raw);
    const std::string value = text && text->find('\0') == std::string::npos ? *text : "%";
    const auto choice = parse(value.c_str(), name);
    if (!choice.setting) {
      // The 3 counts '=', ':' and the blank: "repeat=x: " is 6 + 1 + 3 = 10 characters. A parser
      // passed in here must begin its problem text in that form.
      const std::size_t named = std::string_view(name).size() + value.size() + 3;
      return std::string(name) + " " + shown(*raw) + ": " + choice.problem.substr(named);
    }
    // Written only on success; an absent parameter leaves the default from PageAddress.
    out = *choice.setting;
    return std::nullopt;
  };
  if (auto problem = setting(repeat, "repeat", parseRepeatSetting, address.repeat)) {
    return fail(*problem);
  }
  if (auto problem = setting(scale, "scale", parsePictureScale, address.scale)) {
    return fail(*problem);
  }
  if (auto problem = setting(look, "look", parsePictureLook, address.look)) return fail(*problem);
  if (keys && !passes) {
    return fail("the address gives keys but no passes=N: a replay stops inside poll N");
  }
  if (passes) {
    // Read without percent-decoding, so the number must stand in plain digits.
    const std::optional<uint64_t> n = wholeNumber(*passes);
    if (!n || *n == 0) {
      return fail("passes " + shown(*passes) +
                  ": give the whole number of the poll to stop in, from 1 on");
    }
    std::string problem;
    // passes alone gives an empty key list rather than no replay; only a failure in readKeys
    // leaves this empty.
    std::optional<std::vector<ReplayKey>> read =
        keys ? readKeys(*keys, problem) : std::vector<ReplayKey>{};
    if (!read) return fail(problem);
    address.replay = ReplayScript{std::move(*read), *n};
  }
  return address;
}

}  // namespace tavro
