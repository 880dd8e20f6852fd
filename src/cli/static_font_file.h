// With -m: the static TrueType font of an instance of a variable font, for the PDF drivers,
// written whole through its output file.
#pragma once

#include "cli/output_file.h"
#include "convert/conversion.h"

namespace orvale {

// Writes the static font of the request's instance (read from request.font, from its start) into
// the temporary file of file, to become path. Returns 0, or 1 after the messages (file is
// discarded then).
int writeStaticFontFile(const Settings& settings, Workspace& work, const ConversionRequest& request,
                        OutputFile& file, const char* path);

}  // namespace orvale
