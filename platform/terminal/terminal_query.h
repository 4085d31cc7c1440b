// What the terminal says about itself. At take-over one burst of queries goes out, and the
// answers are read until the answer to the last of them, DA1, which every terminal gives: the
// terminal's name and version, whether kitty's graphics protocol works, the cell size in pixels,
// the largest sixel picture, synchronized output, and the device attributes (4 for sixel).
// Bytes that are no answer (keys typed meanwhile) are kept for the key reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// The id of the one-pixel picture of kitty's query; never shown.
inline constexpr int kKittyQueryId = 31;

// XTVERSION; kitty's graphics query; the cell and the text area in pixels; whether mode 2026
// (synchronized output) is known (DECRQM); kitty's keyboard flags; DA1 last.
inline constexpr std::string_view kQueryBurst =
    "\x1b[>0q"
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[16t"
    "\x1b[14t"
    "\x1b[?2026$p"
    "\x1b[?u"
    "\x1b[c";

// Kitty's progressive keyboard protocol, where CSI ? u was answered: disambiguated keys (1),
// their event types (2), alternate keys (4: the shifted character) and every key as an escape
// code (8), so that plain text keys report their releases too; and focus reports (mode 1004), since
// a key held when the window loses the focus never reports its release. Popped on every way out.
inline constexpr std::string_view kKittyKeyboardPush = "\x1b[>15u\x1b[?1004h";
inline constexpr std::string_view kKittyKeyboardPop = "\x1b[<u\x1b[?1004l";

// Asked only of a terminal whose DA1 said sixel: the largest sixel picture (XTSMGRAPHICS), which
// other terminals may take for a sequence they cannot parse (kitty logs it as an error); DA1 ends
// it.
inline constexpr std::string_view kSixelQuery =
    "\x1b[?2;1;0S"
    "\x1b[c";

// What may be asked inside tmux or screen. Neither gets an APC string (both take it for a title)
// nor anything it would pass on: the multiplexer answers for itself. Inside tmux, the questions
// for the terminal outside go wrapped in tmux's passthrough, which reaches it only where
// allow-passthrough is on; its answers then follow tmux's own DA1, and its DA1 ends them.
inline constexpr std::string_view kMultiplexerBurst =
    "\x1b[>0q"
    "\x1b[c";
std::string tmuxPassthrough(std::string_view bytes);
std::string tmuxOuterQueries();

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
  bool kittyKeyboard = false;       // CSI ? flags u: kitty's progressive keyboard protocol
  bool deviceAttributesSeen = false;
  std::vector<int> deviceAttributes;  // DA1's parameters, the first (the class) included
  bool sixel() const;                 // a DA1 parameter is exactly 4
  friend bool operator==(const TerminalAnswers&, const TerminalAnswers&) = default;
};

// Reads the answers as they come, in pieces of any size. A sequence longer than the longest
// answer is dropped whole, so that no amount of input grows the reader without bound; of the
// bytes that are no answer (keys typed meanwhile) it keeps what the PC's key buffer holds,
// `kHeldKeys` keys, and drops the rest, as that buffer does.
class AnswerReader {
 public:
  static constexpr int kHeldKeys = 15;

  // `parts`: how many DA1 answers end the burst (2 inside tmux: its own, then the outer
  // terminal's through the passthrough). Answers after the first DA1 are the outer terminal's.
  explicit AnswerReader(int parts = 1) : parts_(static_cast<std::size_t>(parts < 1 ? 1 : parts)) {}
  void feed(std::string_view bytes);
  // The last DA1 has come: nothing later belongs to the burst.
  bool complete() const { return seen_ >= parts_.size(); }
  const TerminalAnswers& answers() const { return parts_[0]; }
  // The outer terminal's answers (through tmux); empty when the reader has one part.
  const TerminalAnswers& outerAnswers() const { return parts_.back(); }
  // The bytes that were no answer, in the order they came, with a sequence or a string left
  // open at the end: the key reader reads on from there (a key's sequence, or an answer's rest
  // that comes late, which it swallows). The reader is then empty.
  std::string takeLeftover();

 private:
  enum class State : unsigned char { ground, escape, csi, string, stringEscape };
  void feedByte(char c);
  void endSequence();
  void csiAnswer();
  void stringAnswer();
  // Keeps bytes for the key reader; `key`: they begin a key (else they go on one).
  void keep(std::string_view bytes, bool key);
  TerminalAnswers& current() { return parts_[std::min(seen_, parts_.size() - 1)]; }

  State state_ = State::ground;
  std::string sequence_;   // the sequence being read, from its Esc
  bool dropping_ = false;  // too long: read to its end, then forgotten
  std::string leftover_;
  int held_ = 0;         // keys begun in leftover_
  bool holding_ = true;  // the last key begun is kept
  std::vector<TerminalAnswers> parts_;
  std::size_t seen_ = 0;  // DA1 answers seen
};

// The reader's work in one call, for the fuzz target and tests.
TerminalAnswers readAnswers(std::string_view bytes, std::string* leftover = nullptr);

}  // namespace tavro
