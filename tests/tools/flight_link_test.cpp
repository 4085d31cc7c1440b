// Flights as links: the query that tavro-replay --link writes and the browser's entry reads.
#include "tools/flight_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/key_script.h"

namespace tavro {
namespace {

// Checks both directions between timed keys and an address query: writeFlightLink makes the text,
// and readPageAddress turns text into a replay, settings for a run by hand, or a problem. The
// tests go from the writer, through a round trip that starts at parseKeyScript, to hand-written
// queries, refusals and the limit on keys. Problems are compared as whole strings, so rewording a
// message means changing these tables too.
TEST(FlightLink, WritesEveryKeyFormPercentEncoded) {
  struct Case {
    KeyPress key;
    const char* item;
  };
  // A character that has a meaning in the query is escaped: a bare ',' would end the item and a
  // bare '&' the parameter. ':' can stay plain, since an item is split at its first one, so "7::"
  // is pass 7 and the key ':'. The blank, 3, 0x7F and 0x97 take the byte form in decimal (0x97
  // gives byte:151), and a first number of 0 selects the scan form, even for {0, 0}.
  const Case cases[] = {
      {{'p', 0}, "7:p"},         {{'X', 0}, "7:X"},      {{'~', 0}, "7:~"},
      {{'-', 0}, "7:-"},         {{'.', 0}, "7:."},      {{'_', 0}, "7:_"},
      {{':', 0}, "7::"},         {{',', 0}, "7:%2C"},    {{'&', 0}, "7:%26"},
      {{'+', 0}, "7:%2B"},       {{'%', 0}, "7:%25"},    {{'#', 0}, "7:%23"},
      {{'=', 0}, "7:%3D"},       {{'?', 0}, "7:%3F"},    {{'/', 0}, "7:%2F"},
      {{' ', 0}, "7:byte:32"},   {{3, 0}, "7:byte:3"},   {{0x97, 0}, "7:byte:151"},
      {{0x7F, 0}, "7:byte:127"}, {{0, 72}, "7:scan:72"}, {{0, 0}, "7:scan:0"},
  };
  for (const Case& c : cases) {
    const std::vector<ReplayKey> keys = {{7, c.key}};
    EXPECT_EQ(writeFlightLink(keys, 9), std::string("keys=") + c.item + "&passes=9") << c.item;
  }
  // Without keys the parameter is still written, with an empty value.
  EXPECT_EQ(writeFlightLink({}, 1), "keys=&passes=1");
  // Keys of the same pass keep their order, and the comma between items is not encoded.
  const std::vector<ReplayKey> two = {{2, {'p', 0}}, {2, {'q', 0}}};
  EXPECT_EQ(writeFlightLink(two, 10), "keys=2:p,2:q&passes=10");
}

// What tavro-replay reads from a key script, written as a link, is what the browser reads back.
TEST(FlightLink, AKeyScriptReadsBackFromItsLink) {
  // The script mixes the query's own separators with byte and scan forms, and ends with an earlier
  // pass to show that reading back does not reorder.
  const auto script = parseKeyScript(
      "2 p\n3 ,\n3 %\n4 &\n5 +\n6 #\n7 :\n8 byte:0\n9 byte:3\n10 byte:255\n11 scan:72\n1 x\n");
  // Alternative 0 holds the keys; std::get<0> would throw on the other one.
  ASSERT_EQ(script.index(), 0u);
  const std::vector<ReplayKey>& keys = std::get<0>(script);
  const PageAddress back = readPageAddress("?" + writeFlightLink(keys, 500));
  EXPECT_EQ(back.problem, "");
  ASSERT_TRUE(back.replay.has_value());
  EXPECT_EQ(back.replay->keys, keys);  // in the script's order: the replay sorts them by pass
  EXPECT_EQ(back.replay->passes, 500u);
}

TEST(FlightLink, ReadsWhatPeopleWriteByHand) {
  struct Case {
    const char* query;
    std::vector<ReplayKey> keys;
    uint64_t passes;
  };
  // The leading '?' is optional, parameters come in either order, and empty ones, as "&&" or a
  // last '&' leaves, are skipped. Leaving out keys means the same as giving none. The last row
  // uses 2^64 - 1, the largest value a uint64_t holds, for both the key's pass and the stop; one
  // more is refused in the table of refusals below.
  const Case cases[] = {
      {"passes=1", {}, 1},
      {"keys=&passes=3", {}, 3},
      {"?keys=2:p&passes=3", {{2, {'p', 0}}}, 3},
      {"passes=3&keys=2:p", {{2, {'p', 0}}}, 3},
      {"keys=2:%2c,2:%2C&passes=3", {{2, {',', 0}}, {2, {',', 0}}}, 3},  // either case of hex
      {"keys=2:%70&passes=3", {{2, {'p', 0}}}, 3},                       // an encoded plain byte
      {"keys=2:byte%3A3&passes=3", {{2, {3, 0}}}, 3},                    // an encoded ':'
      {"keys=2:+&passes=3", {{2, {'+', 0}}}, 3},                         // '+' is no blank
      {"keys=2::&passes=3", {{2, {':', 0}}}, 3},                         // split at the first ':'
      {"keys=2:p&&passes=3&", {{2, {'p', 0}}}, 3},
      // Parameters of others (social sites, campaigns, the page's own settings) are left alone.
      {"fbclid=x&keys=2:p&utm_source=y&passes=3&fly&=1", {{2, {'p', 0}}}, 3},
      {"keys=18446744073709551615:p&passes=18446744073709551615",
       {{18446744073709551615u, {'p', 0}}},
       18446744073709551615u},
  };
  for (const Case& c : cases) {
    const PageAddress a = readPageAddress(c.query);
    EXPECT_EQ(a.problem, "") << c.query;
    // Stops the test here, because the next lines read through the optional.
    ASSERT_TRUE(a.replay.has_value()) << c.query;
    EXPECT_EQ(a.replay->keys, c.keys) << c.query;
    EXPECT_EQ(a.replay->passes, c.passes) << c.query;
  }
}

TEST(FlightLink, SpeedForARunByHand) {
  EXPECT_EQ(readPageAddress("").pace, PaceSetting{});
  EXPECT_EQ(readPageAddress("?").pace, PaceSetting{});
  EXPECT_FALSE(readPageAddress("").replay.has_value());
  // "max" is a pace without a number, which is not the same request as leaving speed out.
  EXPECT_EQ(readPageAddress("speed=max").pace, PaceSetting{std::nullopt});
  EXPECT_EQ(readPageAddress("?speed=500").pace, PaceSetting{500});
  // An empty setting counts as not given, here and for repeat below, whereas an empty passes is
  // refused.
  EXPECT_EQ(readPageAddress("speed=").pace, PaceSetting{});
  EXPECT_EQ(readPageAddress("repeat=host").repeat, RepeatSetting::host);
  EXPECT_EQ(readPageAddress("?speed=500&repeat=pc").repeat, RepeatSetting::pc);
  EXPECT_EQ(readPageAddress("repeat=").repeat, RepeatSetting::pc);
  EXPECT_EQ(readPageAddress("").repeat, RepeatSetting::pc);
  EXPECT_EQ(readPageAddress("scale=integer&look=crt").scale, PictureScale::integer);
  EXPECT_EQ(readPageAddress("scale=integer&look=crt").look, PictureLook::crt);
  EXPECT_EQ(readPageAddress("look=plain").look, PictureLook::plain);
  EXPECT_EQ(readPageAddress("look=cr%74").look, PictureLook::crt);  // decoded as every value is
  // A setting alone does not make a replay; passes does, even without keys.
  EXPECT_FALSE(readPageAddress("speed=500").replay.has_value());
}

TEST(FlightLink, RefusesWithOneLineNamingThePartAtFault) {
  struct Case {
    const char* query;
    const char* problem;
  };
  // A message quotes the value as it was written, not as decoded: "cr%74x" appears with its escape
  // although "cr%74" is accepted as crt. 18446744073709551616 is 2^64, which would wrap to 0 if
  // the overflow went unnoticed. "5%00" must not be read as 5 by stopping at the decoded zero
  // byte. A parameter given twice is refused even when both values are empty, as with keys, and a
  // bad setting is reported with no replay asked for.
  const Case cases[] = {
      {"keys=2:p", "the address gives keys but no passes=N: a replay stops inside poll N"},
      {"passes=0", "passes '0': give the whole number of the poll to stop in, from 1 on"},
      {"passes=", "passes '': give the whole number of the poll to stop in, from 1 on"},
      {"passes=+3", "passes '+3': give the whole number of the poll to stop in, from 1 on"},
      {"passes=18446744073709551616",
       "passes '18446744073709551616': give the whole number of the poll to stop in, from 1 on"},
      {"passes=1&passes=2", "the address gives passes twice"},
      {"keys=&keys=&passes=2", "the address gives keys twice"},
      {"fbclid=x&speed=0", "speed '0': the number of passes a second must be at least 1"},
      {"scale=2",
       "scale '2': use fit (the 4:3 picture as large as fits, the default) or integer "
       "(every pixel a whole number of device pixels)"},
      {"look=tv", "look 'tv': use plain (the default) or crt (scan lines and a soft beam)"},
      {"repeat=fast",
       "repeat 'fast': use pc (the PC keyboard's repeat, the default) or host (the host's own "
       "repeat)"},
      {"look=cr%74x", "look 'cr%74x': use plain (the default) or crt (scan lines and a soft beam)"},
      {"scale=%",
       "scale '%': use fit (the 4:3 picture as large as fits, the default) or integer "
       "(every pixel a whole number of device pixels)"},
      {"repeat=host&repeat=pc", "the address gives repeat twice"},
      {"speed=0", "speed '0': the number of passes a second must be at least 1"},
      {"speed=fast",
       "speed 'fast': give a whole number of passes a second (default 2000), or max to run "
       "unpaced"},
      {"speed=5%00",
       "speed '5%00': give a whole number of passes a second (default 2000), or "
       "max to run unpaced"},
  };
  for (const Case& c : cases) {
    const PageAddress a = readPageAddress(c.query);
    EXPECT_EQ(a.problem, c.problem) << c.query;
    // A refusal leaves no replay behind, even where one part, such as the first of two passes, was
    // good by itself.
    EXPECT_FALSE(a.replay.has_value()) << c.query;
  }
}

// A replay holds as many presses as a key script, and a link with more is refused in one line
// rather than taken into memory.
TEST(FlightLink, HoldsAsManyKeysAsAKeyScript) {
  // Exactly the limit must still be accepted, so this many keys are written and read back first.
  const std::vector<ReplayKey> most(kMostKeyPresses, ReplayKey{2, {'p', 0}});
  const std::string link = writeFlightLink(most, 3);
  const PageAddress held = readPageAddress(link);
  EXPECT_EQ(held.problem, "");
  ASSERT_TRUE(held.replay.has_value());
  EXPECT_EQ(held.replay->keys.size(), kMostKeyPresses);
  // Dropping the 5 characters of "keys=" leaves the full list and its passes; the new start puts
  // one more item before them, which makes the count the limit plus one.
  const PageAddress refused = readPageAddress("keys=2:q," + link.substr(5));
  EXPECT_EQ(refused.problem, "the keys have more than 1048576 items, more than a replay holds");
  EXPECT_FALSE(refused.replay.has_value());
}

TEST(FlightLink, RefusesABadItemByItsNumber) {
  // Each refusal of an item ends with this same text, so the table holds only the part that
  // differs.
  const std::string advice =
      "; each item is PASS:KEY, PASS a whole number from 1 on and KEY one printable character, "
      "byte:N or scan:N (N from 0 to 255), percent-encoded";
  struct Case {
    const char* keys;
    const char* problem;
  };
  // Items are counted from 1, and a comma at the end opens another, empty item: "2:p," fails at
  // item 2. A good first item does not hide a later bad one, as "2:p,0:q" shows. 256 is just past
  // the largest byte, and the two '%' rows cover an escape cut short and one with a digit that is
  // not hex.
  const Case cases[] = {
      {"2p", "keys item 1 '2p': has no ':' between PASS and KEY"},
      {"2:p,", "keys item 2 '': has no ':' between PASS and KEY"},
      {"2:p,0:q", "keys item 2 '0:q': PASS is not a whole number from 1 on"},
      {":p", "keys item 1 ':p': PASS is not a whole number from 1 on"},
      {"x:p", "keys item 1 'x:p': PASS is not a whole number from 1 on"},
      {"2:", "keys item 1 '2:': KEY is no key"},
      {"2:pq", "keys item 1 '2:pq': KEY is no key"},
      {"2:%20", "keys item 1 '2:%20': KEY is no key"},  // a blank is byte:32
      {"2:byte:256", "keys item 1 '2:byte:256': KEY is no key"},
      {"2:%2", "keys item 1 '2:%2': KEY has a '%' without two hex digits"},
      {"2:%G0", "keys item 1 '2:%G0': KEY has a '%' without two hex digits"},
      {"2:\x01", "keys item 1 '2:?': KEY is no key"},  // controls are not shown
  };
  for (const Case& c : cases) {
    // The passes value is valid in every row, so only the keys can cause the problem.
    const PageAddress a = readPageAddress(std::string("keys=") + c.keys + "&passes=5");
    EXPECT_EQ(a.problem, c.problem + advice) << c.keys;
    EXPECT_FALSE(a.replay.has_value()) << c.keys;
  }
}

}  // namespace
}  // namespace tavro
