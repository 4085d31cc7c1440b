/*
 * Turns the build's backend macros into run-time answers: which displays exist, and a running
 * platform for the first candidate that starts. Candidates are tried in the caller's order through
 * one helper, whose PlatformStartError becomes text for the caller instead of ending the search.
 * The browser functions stand apart from that path, under their own macro.
 */
#include "platform/interactive_start.h"

#if TAVRO_HAVE_TERMINAL
#include "platform/terminal/terminal_platform.h"
#endif
#if TAVRO_HAVE_WINDOW
#include "platform/window/window_platform.h"
#endif
#if TAVRO_HAVE_BROWSER
#include "platform/browser/browser_page.h"
#include "platform/browser/browser_platform.h"
#endif

namespace tavro {
namespace {

// Starts the backend of that kind; throws PlatformStartError when it cannot.
// (The browser's build has neither backend, and no use for the rest here.)
std::unique_ptr<Platform> start(DisplayKind kind, [[maybe_unused]] const GlyphSet& glyphs,
                                [[maybe_unused]] const PaceSetting& pace,
                                [[maybe_unused]] LiveRecording* recording) {
  // A kind whose backend is compiled out breaks out to the throw below, so the caller treats it
  // like a display that failed to start and goes on to the next candidate.
  switch (kind) {
    case DisplayKind::window: {
#if TAVRO_HAVE_WINDOW
      auto window = std::make_unique<WindowPlatform>(glyphs, WindowPlatform::Options{pace});
      window->record(recording);
      return window;
#else
      break;
#endif
    }
    case DisplayKind::terminal: {
#if TAVRO_HAVE_TERMINAL
      auto terminal = std::make_unique<TerminalPlatform>(glyphs, TerminalPlatform::Options{pace});
      terminal->record(recording);
      return terminal;
#else
      break;
#endif
    }
  }
  throw PlatformStartError{"this tavro was built without that display"};
}

}  // namespace

BuiltDisplays builtDisplays() {
  BuiltDisplays built;
#if TAVRO_HAVE_WINDOW
  built.window = true;
#endif
#if TAVRO_HAVE_TERMINAL
  built.terminal = true;
#endif
  return built;
}

std::unique_ptr<Platform> startInteractivePlatform(const std::vector<DisplayKind>& candidates,
                                                   const GlyphSet& glyphs, const PaceSetting& pace,
                                                   std::string& problems,
                                                   LiveRecording* recording) {
  for (const DisplayKind kind : candidates) {
    // Only PlatformStartError leads on to the next candidate; another exception leaves this
    // function with the rest untried.
    try {
      return start(kind, glyphs, pace, recording);
    } catch (const PlatformStartError& e) {
      // Reasons are appended to what the string already holds, and they stay there when a later
      // candidate starts, so a null result, not a non-empty string, marks failure. An empty
      // candidate list gives null and adds no reason.
      if (!problems.empty()) problems += "; ";
      problems += (kind == DisplayKind::window ? "no window: " : "no terminal: ") + e.what;
    }
  }
  return nullptr;
}

#if TAVRO_HAVE_BROWSER
std::string browserPageQuery() {
  return page::query();
}

void sayOnBrowserPage(const std::string& line) {
  page::say(line);
}

std::unique_ptr<Platform> startBrowserPlatform(const GlyphSet& glyphs, const PaceSetting& pace,
                                               std::optional<ReplayScript> replay,
                                               RepeatSetting repeat) {
  return std::make_unique<BrowserPlatform>(
      glyphs, BrowserPlatform::Options{pace, std::move(replay), repeat});
}
#endif

}  // namespace tavro
