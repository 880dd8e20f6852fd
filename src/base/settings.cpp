#include "base/settings.h"

namespace orvale {

std::int16_t charCount = 256;
std::int16_t quiet = 0;
std::int16_t kernMode = kSortedKerning;
std::int16_t mapLines = 0;
const char* const programName = "orvale";
const Encoding* runEncoding = nullptr;
std::FILE* console = stderr;

}  // namespace orvale
