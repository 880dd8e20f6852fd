#include "base/scratch.h"

namespace orvale {

ScratchBuffer scratchBuffer;

}  // namespace orvale
