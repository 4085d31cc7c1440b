// TAVRO_KEYS_OUT: the keys of a live run written as a key script (one "PASS KEY" line a press,
// as tavro-replay --keys reads it), so that the flight can be replayed, pictured or shared. Each
// press is written as the program takes it; the end adds one comment line, "# passes=N
// lagged=K": the polls of the run, and how many times it fell so far behind its pace that the
// lag limit moved its time on (0: a replay at the same speed is the same run, to the frame). The
// file is finished however the program ends: its own end, the error report, a failure, or an
// ending signal (async-signal-safely, as TAVRO_RECORD's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/key_log.h"
#include "platform/output_file.h"

namespace tavro {

inline constexpr const char* kKeysOutSetting = "TAVRO_KEYS_OUT";

struct KeysOutSettingChoice {
  std::optional<std::string> file;  // empty: no key script
  std::string problem;              // one line, when the value cannot be used
};
// Reads the value of TAVRO_KEYS_OUT: absent or empty for none, else the file to write.
KeysOutSettingChoice parseKeysOutSetting(const char* value);

class KeysOut final : public KeyLogListener {
 public:
  // Opens the file; ok() tells whether it could be. While it lives, the ending signals finish it.
  explicit KeysOut(const std::string& file);
  ~KeysOut() override;
  KeysOut(const KeysOut&) = delete;
  KeysOut& operator=(const KeysOut&) = delete;

  bool ok() const { return file_.ok(); }
  const std::string& problem() const { return file_.problem(); }

  // The log whose keys are written and whose polls end the file.
  void follow(KeyLog& log);
  void taken(const ReplayKey& key) override;

  // The run ends: the end line, and the file put in place. False, with problem(), when it
  // could not be.
  bool finish();
  // The key script that lives, if any, finished as an ending signal finishes it: for an end
  // that runs nothing else. Async-signal-safe.
  static void finishAbruptly() noexcept;

 private:
  OutputFile file_;
  const KeyLog* log_ = nullptr;
};

}  // namespace tavro
