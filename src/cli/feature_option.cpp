#include "cli/feature_option.h"

#include <cstring>

#include "base/console.h"
#include "cli/orvale.h"

namespace orvale {

int takeFeatureTags(const char* text, FeatureList& features, std::FILE* console) {
  const char* at = text;
  do {
    std::size_t length = 0;
    while (at[length] != '\0' && at[length] != ',') ++length;
    bool wellFormed = length == 4;
    std::uint32_t tag = 0;
    for (std::size_t i = 0; i < length && wellFormed; ++i) {
      wellFormed = isLetterOrDigit(at[i]);
      tag = tag << 8 | static_cast<unsigned char>(at[i]);
    }
    if (!wellFormed) {
      std::fprintf(console,
                   "-f%s: Flag `-f' takes OpenType feature tags of four letters or digits, "
                   "separated by commas (for example -fsmcp,onum).\n",
                   text);
      return 1;
    }
    bool known = false;
    for (int i = 0; i < features.count; ++i) known |= features.tag[i] == tag;
    if (!known) {
      if (features.count == kFeatureMax) {
        std::fprintf(console, "-f%s: Flag `-f' takes at most %d feature tags in all.\n", text,
                     kFeatureMax);
        return 1;
      }
      features.tag[features.count++] = tag;
    }
    at += length;
  } while (*at++ == ',');
  return 0;
}

int takeFeatureOption(int argc, const char* const* argv, int& next, FeatureList& features,
                      std::FILE* console) {
  const char* const argument = argv[next];
  const char* const tags = argument[2] != '\0' ? argument + 2 : next + 1 < argc ? argv[++next] : "";
  return takeFeatureTags(tags, features, console) != 0 ? 1 : -1;
}

bool appendFeatureTags(const FeatureList& features, char (&stem)[kPathBufferSize]) {
  const std::size_t length = std::strlen(stem);
  const std::size_t added = 5 * static_cast<std::size_t>(features.count);
  if (length + added + 5 > sizeof stem) return false;
  char* end = stem + length;
  for (int i = 0; i < features.count; ++i) {
    *end++ = '-';
    tagText(features.tag[i], end);
    end += 4;
  }
  *end = '\0';
  return true;
}

}  // namespace orvale
