// The checks of a request's frequencies against its filter kind.
#include "korvena/checks.h"

namespace korvena {
namespace {

bool InRange(std::int32_t hz) { return hz >= kMinFrequencyHz && hz <= kMaxFrequencyHz; }

}  // namespace

std::vector<std::string_view> ValidateInputs(FilterKind kind, std::int32_t f1Hz, std::int32_t f2Hz,
                                             std::int32_t dfHz, std::int32_t fsHz) {
  std::vector<std::string_view> messages;
  if (!InRange(fsHz) || !InRange(dfHz) || !InRange(f1Hz) || (IsBandKind(kind) && !InRange(f2Hz))) {
    messages.push_back(kMsgOutOfRange);
  }
  // Fs/2 is a real halving: an odd Fs leaves a half. Every value is exact in
  // a double. Equality passes each rule.
  const double limit = fsHz / 2.0 - dfHz;
  switch (kind) {
    case FilterKind::LowPass:
      if (f1Hz > limit) messages.push_back(kMsgF1AboveLimit);
      break;
    case FilterKind::HighPass:
      if (f1Hz < dfHz) messages.push_back(kMsgF1BelowDf);
      // Above the limit the pass band F1+Df..Fs/2 would hold nothing.
      if (f1Hz > limit) messages.push_back(kMsgF1AboveLimit);
      break;
    case FilterKind::BandPass:
    case FilterKind::BandStop:
      if (f1Hz > f2Hz) messages.push_back(kMsgF1AboveF2);
      if (f1Hz < dfHz) messages.push_back(kMsgF1BelowDf);
      if (f2Hz > limit) messages.push_back(kMsgF2AboveLimit);
      break;
  }
  return messages;
}

}  // namespace korvena
