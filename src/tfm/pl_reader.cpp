// The properties of a PL text into the record: the header, FONTDIMEN, CHARACTER and LIGTABLE
// entries, with pltotf's checks of each.
#include <cstring>

#include "tfm/pl_scanner.h"
#include "tfm/tfm_parts.h"

namespace orvale {

namespace {

enum Property {
  kComment,
  kUnsupported,  // a property of PL files that this compiler does not take
  kCheckSum,
  kDesignSize,
  kCodingScheme,
  kFamily,
  kFace,
  kSevenBitSafeFlag,
  kFontDimen,
  kLigTable,
  kBoundaryChar,
  kCharacter,
  kParameter,
  kNamedParameter,  // SLANT, SPACE, ...: the number is the parameter's
  kCharDimension,   // CHARWD, ...: the number is the DimensionKind
  kLabel,
  kStop,
  kSkip,
  kKrn,
  kLig,  // the number is the operation's code in the TFM
};

struct Name {
  const char* text;
  Property property;
  int number;
};

const Name kOuterNames[] = {
    {"CHARACTER", kCharacter, 0},
    {"COMMENT", kComment, 0},
    {"CHECKSUM", kCheckSum, 0},
    {"DESIGNSIZE", kDesignSize, 0},
    {"CODINGSCHEME", kCodingScheme, 0},
    {"FAMILY", kFamily, 0},
    {"FACE", kFace, 0},
    {"SEVENBITSAFEFLAG", kSevenBitSafeFlag, 0},
    {"FONTDIMEN", kFontDimen, 0},
    {"LIGTABLE", kLigTable, 0},
    {"BOUNDARYCHAR", kBoundaryChar, 0},
    {"DESIGNUNITS", kUnsupported, 0},
    {"HEADER", kUnsupported, 0},
    {nullptr, kComment, 0},
};

const Name kParameterNames[] = {
    {"SLANT", kNamedParameter, 1},
    {"SPACE", kNamedParameter, 2},
    {"STRETCH", kNamedParameter, 3},
    {"SHRINK", kNamedParameter, 4},
    {"XHEIGHT", kNamedParameter, 5},
    {"QUAD", kNamedParameter, 6},
    {"EXTRASPACE", kNamedParameter, 7},
    {"NUM1", kNamedParameter, 8},
    {"NUM2", kNamedParameter, 9},
    {"NUM3", kNamedParameter, 10},
    {"DENOM1", kNamedParameter, 11},
    {"DENOM2", kNamedParameter, 12},
    {"SUP1", kNamedParameter, 13},
    {"SUP2", kNamedParameter, 14},
    {"SUP3", kNamedParameter, 15},
    {"SUB1", kNamedParameter, 16},
    {"SUB2", kNamedParameter, 17},
    {"SUPDROP", kNamedParameter, 18},
    {"SUBDROP", kNamedParameter, 19},
    {"DELIM1", kNamedParameter, 20},
    {"DELIM2", kNamedParameter, 21},
    {"AXISHEIGHT", kNamedParameter, 22},
    {"DEFAULTRULETHICKNESS", kNamedParameter, 8},
    {"BIGOPSPACING1", kNamedParameter, 9},
    {"BIGOPSPACING2", kNamedParameter, 10},
    {"BIGOPSPACING3", kNamedParameter, 11},
    {"BIGOPSPACING4", kNamedParameter, 12},
    {"BIGOPSPACING5", kNamedParameter, 13},
    {"PARAMETER", kParameter, 0},
    {"COMMENT", kComment, 0},
    {nullptr, kComment, 0},
};

const Name kCharacterNames[] = {
    {"CHARWD", kCharDimension, kWidth}, {"CHARHT", kCharDimension, kHeight},
    {"CHARDP", kCharDimension, kDepth}, {"CHARIC", kCharDimension, kItalic},
    {"COMMENT", kComment, 0},           {"NEXTLARGER", kUnsupported, 0},
    {"VARCHAR", kUnsupported, 0},       {nullptr, kComment, 0},
};

// The ligature operations with the codes TFM files give them.
const Name kLigTableNames[] = {
    {"KRN", kKrn, 0},         {"LABEL", kLabel, 0},   {"STOP", kStop, 0},    {"LIG", kLig, 0},
    {"LIG/", kLig, 1},        {"/LIG", kLig, 2},      {"/LIG/", kLig, 3},    {"LIG/>", kLig, 5},
    {"/LIG>", kLig, 6},       {"/LIG/>", kLig, 7},    {"/LIG/>>", kLig, 11}, {"SKIP", kSkip, 0},
    {"COMMENT", kComment, 0}, {nullptr, kComment, 0},
};

// After a "(": the name of the property, looked up among the names of its list. Returns null,
// after the fault, for a name that does not belong there.
const Name* readProperty(TfmRecord& record, const Name* names, const char* where) {
  char text[kNameMax + 1];
  readName(record, text);
  if (record.failed) return nullptr;
  for (const Name* name = names; name->text != nullptr; ++name) {
    if (std::strcmp(name->text, text) != 0) continue;
    if (name->property != kUnsupported) return name;
    fail(record, "The property %s is not taken by this TFM writer", text);
    return nullptr;
  }
  fail(record, "The property name \"%s\" doesn't belong %s", text, where);
  return nullptr;
}

// The entries of a list whose "(" and name have been read, each to the handler, up to and with
// the list's ")".
template <typename Handler>
void readList(TfmRecord& record, const Name* names, const char* where, Handler handle) {
  for (;;) {
    skipBlanks(record);
    const int c = peek(record);
    if (c == ')') {
      take(record);
      return;
    }
    if (c == kTextEnd) return fail(record, "File ended unexpectedly: No closing \")\"");
    if (c != '(') return fail(record, "There's junk here that is not in parentheses");
    take(record);
    const Name* name = readProperty(record, names, where);
    if (name == nullptr) return;
    if (name->property == kComment) {
      skipItem(record);
    } else {
      handle(*name);
      finishProperty(record);
    }
    if (record.failed) return;
  }
}

void readParameters(TfmRecord& record) {
  readList(record, kParameterNames, "in a FONTDIMEN list", [&](const Name& name) {
    const int number = name.property == kParameter ? readByte(record) : name.number;
    if (number == 0) return fail(record, "PARAMETER index must not be zero");
    if (number > kTfmParamMax) {
      return fail(record, "This PARAMETER index is too big for my present table size");
    }
    while (record.paramCount < number) record.param[++record.paramCount] = 0;
    record.param[number] = readFix(record);
  });
}

void readCharacter(TfmRecord& record) {
  const int code = readByte(record);
  readList(record, kCharacterNames, "in a CHARACTER list", [&](const Name& name) {
    const std::int32_t value = readFix(record);
    record.charDimension[name.number][code] = sortIn(record, name.number, value);
  });
  if (record.charDimension[kWidth][code] == 0) {
    record.charDimension[kWidth][code] = sortIn(record, kWidth, 0);
  }
}

// A step at the end of the program; fails past pltotf's capacity.
void addStep(TfmRecord& record, const LigKernStep& step) {
  if (record.stepCount >= kTfmLigStepMax - 1) {
    return failWhole(record, "The LIGTABLE has more than %d steps, more than a TFM file can hold",
                     kTfmLigStepMax - 1);
  }
  record.steps[record.stepCount++] = step;
  record.stepEnded = true;
}

void readLabel(TfmRecord& record) {
  skipBlanks(record);
  const int start = record.stepCount;
  if (peek(record) == 'B' || peek(record) == 'b') {  // LABEL BOUNDARYCHAR
    record.boundaryLabeled = true;
    record.charRemainder[256] = start;
    skipToParenthesis(record);
  } else {
    const int code = readByte(record);
    if (record.charTag[code] != kNoTag) {
      return fail(record, "This character already appeared in a LIGTABLE LABEL");
    }
    record.charTag[code] = kLigTag;
    record.charRemainder[code] = start;
  }
  if (record.minStepCount <= start) record.minStepCount = start + 1;
  record.stepEnded = false;
}

void readSkip(TfmRecord& record) {
  if (!record.stepEnded) return fail(record, "SKIP must follow LIG or KRN");
  const int amount = readByte(record);
  if (amount >= 128) return fail(record, "Maximum SKIP amount is 127");
  if (record.stepCount + amount >= kTfmLigStepMax) {
    return failWhole(record, "A SKIP reaches past the longest LIGTABLE a TFM file can hold");
  }
  record.steps[record.stepCount - 1].skip = static_cast<std::uint8_t>(amount);
  if (record.minStepCount <= record.stepCount + amount) {
    record.minStepCount = record.stepCount + amount + 1;
  }
  record.stepEnded = false;
}

void readKern(TfmRecord& record) {
  const int next = readByte(record);
  const int index = kernIndex(record, readFix(record));
  if (record.failed) return;
  addStep(record, LigKernStep{0, static_cast<std::uint8_t>(next),
                              static_cast<std::uint8_t>(kKernFlag + index / 256),
                              static_cast<std::uint8_t>(index % 256)});
}

void readLigature(TfmRecord& record, int operation) {
  const int next = readByte(record);
  const int result = readByte(record);
  if (record.failed) return;
  addStep(record,
          LigKernStep{0, static_cast<std::uint8_t>(next), static_cast<std::uint8_t>(operation),
                      static_cast<std::uint8_t>(result)});
}

void readLigTable(TfmRecord& record) {
  record.stepEnded = false;
  readList(record, kLigTableNames, "in a LIGTABLE list", [&](const Name& name) {
    switch (name.property) {
      case kLabel: return readLabel(record);
      case kStop:
        if (!record.stepEnded) return fail(record, "STOP must follow LIG or KRN");
        record.steps[record.stepCount - 1].skip = kStopFlag;
        record.stepEnded = false;
        return;
      case kSkip: return readSkip(record);
      case kKrn: return readKern(record);
      default: return readLigature(record, name.number);
    }
  });
}

void readSevenBitSafeFlag(TfmRecord& record) {
  skipBlanks(record);
  const int c = peek(record);
  if (c == 'T' || c == 't') {
    record.sevenBitSafeClaimed = true;
  } else if (c == 'F' || c == 'f') {
    record.sevenBitSafeClaimed = false;
  } else {
    return fail(record, "The flag value should be \"TRUE\" or \"FALSE\"");
  }
  skipToParenthesis(record);
}

// A property of the outer level; a list consumes its own ")".
void readOuterProperty(TfmRecord& record) {
  const Name* name = readProperty(record, kOuterNames, "on the outer level");
  if (name == nullptr) return;
  switch (name->property) {
    case kComment: return skipItem(record);
    case kFontDimen: return readParameters(record);
    case kLigTable: return readLigTable(record);
    case kCharacter: return readCharacter(record);
    case kCheckSum:
      record.checksumGiven = true;
      putHeaderWord(record, kCheckSumAt, readFourBytes(record));
      break;
    case kDesignSize: {
      const std::int32_t size = readFix(record);
      if (size < kUnity) return fail(record, "The design size must be at least 1");
      record.designSize = size;
      break;
    }
    case kCodingScheme: readString(record, kCodingSchemeAt, 40); break;
    case kFamily: readString(record, kFamilyAt, 20); break;
    case kFace: record.header[kFaceAt] = static_cast<std::uint8_t>(readByte(record)); break;
    case kSevenBitSafeFlag: readSevenBitSafeFlag(record); break;
    case kBoundaryChar: record.boundaryChar = readByte(record); break;
    default: break;
  }
  finishProperty(record);
}

}  // namespace

void readPlText(TfmRecord& record) {
  for (;;) {
    skipBlanks(record);
    const int c = peek(record);
    if (c == kTextEnd) return;
    if (c != '(') {
      return fail(record, c == ')' ? "Extra right parenthesis"
                                   : "There's junk here that is not in parentheses");
    }
    take(record);
    readOuterProperty(record);
  }
}

}  // namespace orvale
