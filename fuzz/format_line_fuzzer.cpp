// FormatMenuLine with any kind, text, width, mode and limit: the line it writes has the length
// and the layout the rules give (centre: width + 1, the odd blank placed by rounding half to
// even; block: width + 3 with the outer blanks while width + 2 <= limit, else width + 1), or it
// fails with error 5 and writes nothing. Within the program's 16-bit widths it fails exactly
// where the rules say it must.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"
#include "files/channels.hpp"
#include "rewrite/channel_numbers.hpp"
#include "rewrite/format_line.hpp"
#include "rewrite/lock_patience.hpp"
#include "support/check.hpp"
#include "support/scratch_dir.hpp"

namespace {

using zormel::dos::ErrorNumber;
using zormel::dos::Failure;
using zormel::dos::kMaxTextLength;
using zormel::fuzz::Check;

struct Call {
  std::string kind;
  std::string text;
  int width;
  zormel::rewrite::LineMode mode;
  int limit;
};

// Whether the rules let the call succeed: no negative width, a centred text no longer than its
// width, a block's text joined to width blanks within the limit of a text.
bool RuleAllows(const Call& call) {
  const auto length = static_cast<long long>(call.text.size());
  if (call.width < 0) return false;
  if (call.mode == zormel::rewrite::LineMode::kBlock) return length + call.width <= kMaxTextLength;
  return length <= call.width;
}

// The line the rules give, without its CR LF, for a call they allow.
std::string RuleLine(const Call& call) {
  const auto width = static_cast<std::size_t>(call.width);
  if (call.mode == zormel::rewrite::LineMode::kBlock) {
    std::string field = call.text.substr(0, width);
    field.resize(width, ' ');
    return call.width + 2 <= call.limit ? call.kind + ' ' + field + ' ' : call.kind + field;
  }
  const std::size_t d = width - call.text.size();
  // d / 2 rounded half to even: an odd blank goes right for d = 4m + 1, left for d = 4m + 3.
  const std::size_t left = d % 4 == 3 ? d / 2 + 1 : d / 2;
  return call.kind + std::string(left, ' ') + call.text + std::string(d - left, ' ');
}

// The program's widths are 16-bit. Beyond them the blanks of a centred line may pass the limit
// of a text, so a large width may fail too; it must never write anything but its rule line.
bool MustSucceedWhenAllowed(const Call& call) { return call.width <= kMaxTextLength; }

int Chosen(FuzzedDataProvider& provider) {
  switch (provider.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return provider.ConsumeIntegralInRange(-2, 80);
    case 1:
      return provider.ConsumeIntegralInRange(kMaxTextLength - 80, kMaxTextLength + 2);
    case 2:
      return provider.ConsumeIntegral<std::int16_t>();
    default:
      return provider.ConsumeIntegral<int>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  Call call;
  call.kind = std::string(1, provider.ConsumeIntegral<char>());
  call.width = Chosen(provider);
  call.mode = provider.ConsumeBool() ? zormel::rewrite::LineMode::kBlock
                                     : static_cast<zormel::rewrite::LineMode>(Chosen(provider));
  call.limit = Chosen(provider);
  call.text = provider.ConsumeRemainingBytesAsString();

  static const std::string work_file = (zormel::fuzz::ScratchDir() / "LINE.WRK").string();
  zormel::files::DirectoryCalls directory_calls;
  zormel::files::Channels channels(directory_calls, zormel::rewrite::kLockPatience);
  channels.OpenForWriting(work_file, zormel::rewrite::kWriteChannel);
  std::optional<ErrorNumber> failure;
  try {
    zormel::rewrite::FormatMenuLine(call.kind, call.text, call.width, call.mode, call.limit,
                                    channels.WriterOf(zormel::rewrite::kWriteChannel));
  } catch (const Failure& raised) {
    failure = raised.error_number();
  }
  channels.CloseChannels({zormel::rewrite::kWriteChannel});
  const std::string written = zormel::fuzz::ReadFile(work_file);

  if (failure) {
    Check(*failure == ErrorNumber::kIllegalFunctionCall, "the formatter fails only with error 5");
    Check(written.empty(), "a failed line writes nothing");
    Check(!RuleAllows(call) || !MustSucceedWhenAllowed(call),
          "the formatter fails only where the rules say so");
    return 0;
  }
  Check(RuleAllows(call), "the formatter fails where the rules say so");
  const bool block = call.mode == zormel::rewrite::LineMode::kBlock;
  const std::size_t rule_length =
      static_cast<std::size_t>(call.width) + (block && call.width + 2 <= call.limit ? 3 : 1);
  Check(written.size() == rule_length + 2, "the line has the length the rules give");
  Check(written == RuleLine(call) + "\r\n", "the line has the layout the rules give");
  return 0;
}
