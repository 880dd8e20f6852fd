#include "ttf/scratch.h"

namespace orvale {

ScratchBuffer scratchBuffer;

}  // namespace orvale
