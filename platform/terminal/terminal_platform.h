// The terminal backend: the program drawn in the terminal it was started from, with ncursesw.
// The terminal is the text mode found at start: nothing is sent to it until the program switches
// to a graphics mode; then it goes to the alternate screen in raw mode with the cursor hidden,
// and the switch back gives it back exactly as it was (modes, cursor, main screen), as does
// every signal that ends the program.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/paced_platform.h"
#include "platform/terminal/cell_writer.h"
#include "platform/terminal/pixel_picture.h"
#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_picture.h"

namespace tavro {

class TerminalPlatform final : public PacedPlatform {
 public:
  struct Options {
    PaceSetting pace;
  };

  // Standard input and output must be a terminal whose type terminfo knows, and
  // TAVRO_TERMINAL_GRAPHICS empty or a protocol's name; else throws PlatformStartError. Sends
  // nothing and changes nothing.
  TerminalPlatform(const GlyphSet& glyphs, Options options);
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  // How the picture is drawn, as the last detection found it.
  const TerminalGraphics& graphics() const { return graphics_; }
  PixelLayout pixelLayout() const { return pixels_ ? pixels_->layout() : PixelLayout{}; }

 private:
  struct Curses;  // ncurses' screen and what depends on the terminal's colours

  // While the terminal is taken, the pacer's wait for a refresh is a wait for the terminal's
  // input as well: what it sends ends the wait, and a wait that lasted its whole time has seen
  // that nothing came, so the poll after it need not look again.
  class InputClock : public SteadyClock {
   public:
    explicit InputClock(TerminalPlatform& owner) : owner_(owner) {}
    bool sleepUnlessInput(std::chrono::nanoseconds duration) override;

   private:
    TerminalPlatform& owner_;
    bool hungUp_ = false;
  };

  void takeDisplay() override { takeTerminal(); }
  void giveDisplayBack() override { giveTerminalBack(); }
  void showPicture(const VideoState& video) override;
  // On the main screen, at the start of a new line.
  void showText(std::string_view text) override;
  void readInput() override { readKeys(); }

  void takeTerminal();
  // Asks the terminal what it can draw (kitty, sixel or cells) and draws all anew: at take-over,
  // on resize, and when the program comes back after being stopped. The terminal is taken.
  void detectGraphics();
  // Bytes typed while the answers were read: read as keys, as if they had come now;
  // `answersMayFollow`: not every answer came in time.
  void keepTyped(const std::string& bytes, bool answersMayFollow);
  // What draws the picture in pixels, through tmux's passthrough where it goes outside.
  void sendPixels(const std::string& out);
  void giveTerminalBack();
  void readKeys();
  // A stop and continue, or a resize, since the last look.
  void takeInChanges();
  // Hands the terminal's key events to the program's keys.
  void deliver(const std::vector<KeyEvent>& events);
  void takeTerminalAgain();
  // The terminal may have changed under the program: resized, or taken again after a stop. Asks
  // it again what it can draw (detectGraphics), lays the picture out afresh and has it drawn
  // whole.
  void terminalChanged();
  void relayout();
  void setColourPairs(const Frame& frame);
  CellLook lookOf(const PictureCell& cell) const;
  void drawCell(int row, int column, const PictureCell& cell);
  // Whether the changed cells go straight to the terminal (CellWriter) in this layout.
  bool writesCells() const;

  TerminalInputReader input_{STDIN_FILENO, true};
  bool inputQuiet_ = false;         // the pacer's wait just ended with nothing to read
  std::unique_ptr<Curses> curses_;  // while the terminal is taken

  termios inputModes_{};
  termios outputModes_{};
  bool utf8_ = false;
  bool wrapsAtMargin_ = false;  // auto margins that hold the wrap until the next character
  bool alternateScreen_ = false;
  std::string takeAgain_;  // enters the alternate screen and hides the cursor

  CellSymbols symbols_ = CellSymbols::halfBlocks;
  PictureLayout layout_;
  PictureRenderer renderer_;
  std::vector<PictureCell> cells_;
  std::vector<PictureCell> onScreen_;
  std::array<uint8_t, 4> colours_{};  // the colours of the pairs
  std::array<bool, 4> lit_{};         // which of them are light
  bool fullRedraw_ = true;            // through ncurses, which then knows the screen's every cell
  std::optional<CellWriter> cellWriter_;

  Multiplexer multiplexer_ = Multiplexer::none;
  bool askOuter_ = true;         // inside tmux: ask the terminal outside through the passthrough
  bool keyboardPushed_ = false;  // kitty's keyboard flags pushed, popped on the way out
  GraphicsSetting graphicsSetting_;
  TerminalGraphics graphics_;
  std::unique_ptr<PixelPicture> pixels_;  // while kitty or sixel draws the picture
};

}  // namespace tavro
