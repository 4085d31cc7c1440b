#include "platform/keys_out.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <span>

#include "platform/ending_signals.h"

namespace tavro {
namespace {

// A signal handler can reach no object: the key script to finish is kept here, for the
// handlers' sake, as the recording's is.
std::atomic<KeysOut*> active{nullptr};
using OnSignals = ending_signals::OnEndingSignals<&KeysOut::finishAbruptly>;

// "# passes=N lagged=K\n" into `out`, with no call that a signal handler may not make.
struct EndLine {
  std::array<char, 64> text{};
  std::size_t size = 0;

  void add(const char* s) {
    while (*s != '\0') text[size++] = *s++;
  }
  void add(uint64_t n) {
    std::array<char, 20> digits{};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (count > 0) text[size++] = digits[--count];
  }
  std::span<const uint8_t> bytes() const {
    return {reinterpret_cast<const uint8_t*>(text.data()), size};
  }
};

EndLine endLine(uint64_t passes, uint64_t lagged) {
  EndLine line;
  line.add("# passes=");
  line.add(passes);
  line.add(" lagged=");
  line.add(lagged);
  line.add("\n");
  return line;
}

}  // namespace

KeysOutSettingChoice parseKeysOutSetting(const char* value) {
  if (value == nullptr || *value == '\0') return {};
  return {std::string(value), {}};
}

KeysOut::KeysOut(const std::string& file) : file_(file) {
  if (!file_.ok()) return;
  active.store(this);
  OnSignals::install();
}

KeysOut::~KeysOut() {
  KeysOut* expected = this;
  if (active.compare_exchange_strong(expected, nullptr)) OnSignals::uninstall();
}

void KeysOut::follow(KeyLog& log) {
  log_ = &log;
  log.listen(this);
}

void KeysOut::taken(const ReplayKey& key) {
  const std::string line = std::to_string(key.pass) + " " + keyFormOf(key.key) + "\n";
  // The first failure is kept in problem() and said when the run ends.
  if (file_.ok()) file_.write({reinterpret_cast<const uint8_t*>(line.data()), line.size()});
}

bool KeysOut::finish() {
  KeysOut* expected = this;
  if (!active.compare_exchange_strong(expected, nullptr)) return ok();  // finished already
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int s : ending_signals::all()) sigaddset(&ending, s);
  sigprocmask(SIG_BLOCK, &ending, &before);
  OnSignals::uninstall();
  const EndLine line = log_ != nullptr ? endLine(log_->polls(), log_->lagged()) : endLine(0, 0);
  const bool done = file_.ok() && file_.write(line.bytes()) && file_.commit();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return done;
}

void KeysOut::finishAbruptly() noexcept {
  KeysOut* keys = active.exchange(nullptr);
  if (keys == nullptr || !keys->file_.ok()) return;
  const EndLine line =
      keys->log_ != nullptr ? endLine(keys->log_->polls(), keys->log_->lagged()) : endLine(0, 0);
  keys->file_.commitFromSignal(line.bytes());
}

}  // namespace tavro
