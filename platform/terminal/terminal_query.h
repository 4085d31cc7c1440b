// What the terminal says about itself. At take-over one burst of queries goes out, and the
// answers are read until the answer to the last of them, DA1, which every terminal gives: the
// terminal's name and version, whether kitty's graphics protocol works, the cell size in pixels,
// the largest sixel picture, synchronized output, and the device attributes (4 for sixel).
// Bytes that are no answer (keys typed meanwhile) are kept for the key reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// The id of the one-pixel picture of kitty's query; never shown.
inline constexpr int kKittyQueryId = 31;

// XTVERSION; kitty's graphics query; the cell and the text area in pixels; the largest sixel
// picture (XTSMGRAPHICS); whether mode 2026 (synchronized output) is known (DECRQM); DA1 last.
inline constexpr std::string_view kQueryBurst =
    "\x1b[>0q"
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[16t"
    "\x1b[14t"
    "\x1b[?2;1;0S"
    "\x1b[?2026$p"
    "\x1b[c";

struct TerminalAnswers {
  std::string version;         // the XTVERSION text, "xterm(379)", "kitty(0.26.5)"
  bool kittyGraphics = false;  // kitty's query answered OK
  int cellWidth = 0;           // CSI 16 t; 0 when not answered
  int cellHeight = 0;
  int areaWidth = 0;  // CSI 14 t: the text area; 0 when not answered
  int areaHeight = 0;
  int sixelMostWidth = 0;  // XTSMGRAPHICS; 0 when not answered
  int sixelMostHeight = 0;
  bool synchronizedOutput = false;  // mode 2026 reported set or reset
  bool deviceAttributesSeen = false;
  std::vector<int> deviceAttributes;  // DA1's parameters, the first (the class) included
  bool sixel() const;                 // a DA1 parameter is exactly 4
  friend bool operator==(const TerminalAnswers&, const TerminalAnswers&) = default;
};

// Reads the answers as they come, in pieces of any size. A sequence longer than the longest
// answer is dropped whole, so that no amount of input grows the reader without bound.
class AnswerReader {
 public:
  void feed(std::string_view bytes);
  // DA1 has come: nothing later belongs to the burst.
  bool complete() const { return answers_.deviceAttributesSeen; }
  const TerminalAnswers& answers() const { return answers_; }
  // The bytes that were no answer, in the order they came, with a control sequence left open at
  // the end (it may be the start of a key's); a string left open is dropped. The reader is then
  // empty.
  std::string takeLeftover();

 private:
  enum class State : unsigned char { ground, escape, csi, string, stringEscape };
  void feedByte(char c);
  void endSequence();
  void csiAnswer();
  void stringAnswer();

  State state_ = State::ground;
  std::string sequence_;   // the sequence being read, from its Esc
  bool dropping_ = false;  // too long: read to its end, then forgotten
  std::string leftover_;
  TerminalAnswers answers_;
};

// The reader's work in one call, for the fuzz target and tests.
TerminalAnswers readAnswers(std::string_view bytes, std::string* leftover = nullptr);

}  // namespace tavro
