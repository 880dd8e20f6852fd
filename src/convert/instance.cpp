#include "convert/instance.h"

#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "pl/comments.h"
#include "sfnt/readers.h"

namespace orvale {

namespace {

const char* faultText(VarFault fault) {
  switch (fault) {
    case VarFault::none: return "no fault";
    case VarFault::damaged: return "a table does not hold what it says";
    case VarFault::tooLarge: return "it is larger than the work areas";
    case VarFault::unsupported: return "it uses a construction that is not read";
    case VarFault::noRoom: return "the output could not take it";
  }
  return "unknown fault";
}

bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Appends the letters and digits of text (and, for a PostScript name, - _ .) to out, which holds
// size bytes.
void appendKept(char* out, std::size_t size, const char* text, bool postScript) {
  std::size_t length = std::strlen(out);
  for (const char* c = text; *c != '\0' && length + 1 < size; ++c) {
    if (isLetterOrDigit(*c) || (postScript && std::strchr("-_.", *c) != nullptr)) {
      out[length++] = *c;
    }
  }
  out[length] = '\0';
}

// What an instance's PostScript name starts with: the font's prefix for the PostScript names of
// its instances (name ID 25), else its own PostScript name (ID 6) up to the first hyphen.
void postScriptPrefix(const TableView& name, char* prefix, std::size_t size) {
  char text[kInstanceNameSize];
  prefix[0] = '\0';
  if (findNameText(name, 25, text, sizeof text) && text[0] != '\0') {
    appendKept(prefix, size, text, true);
    return;
  }
  if (!findNameText(name, 6, text, sizeof text)) return;
  char* hyphen = std::strchr(text, '-');
  if (hyphen != nullptr) *hyphen = '\0';
  appendKept(prefix, size, text, true);
}

// The instance's PostScript name made of the prefix and its label, when there is a prefix.
void joinedPostScriptName(const TableView& name, const char* label, char* text, std::size_t size) {
  char prefix[kInstanceNameSize];
  postScriptPrefix(name, prefix, sizeof prefix);
  text[0] = '\0';
  if (prefix[0] == '\0' || label[0] == '\0') return;
  std::snprintf(text, size, "%s-%s", prefix, label);
}

// The location as the instance comment gives it: "wght 700, slnt -10".
void locationText(const AxisTable& axes, const UserLocation& user, char* text, std::size_t size) {
  text[0] = '\0';
  std::size_t length = 0;
  for (int i = 0; i < axes.axisCount && length < size; ++i) {
    char tag[5];
    tagText(axes.axes[i].tag, tag);
    const double value = fromFixed(clampToAxis(axes.axes[i], user.values[i]));
    const int written =
        std::snprintf(text + length, size - length, "%s%s %g", i > 0 ? ", " : "", tag, value);
    if (written < 0) return;
    length += static_cast<std::size_t>(written);
  }
}

// The settings' -x values on the axes' defaults: a tag that names no axis gets a warning; a value
// beyond its axis's range is clamped with one.
void settingsLocation(FontJob& job, const AxisTable& axes, bool warn, UserLocation& user) {
  const Settings& settings = *job.settings;
  defaultUserLocation(axes, user);
  for (int i = 0; i < settings.axisSettingCount; ++i) {
    const AxisSetting& setting = settings.axisSettings[i];
    char tag[5];
    tagText(setting.tag, tag);
    const std::int32_t value = setting.value * 65536;
    if (!setUserValue(axes, setting.tag, value, user)) {
      if (warn) reportFault(job, "The font has no axis `%s'; -x leaves it aside.\n", tag);
      continue;
    }
    for (int a = 0; a < axes.axisCount; ++a) {
      const VariationAxis& axis = axes.axes[a];
      if (!warn || axis.tag != setting.tag || clampToAxis(axis, value) == value) continue;
      reportFault(job, "%s=%d lies outside the axis, %g to %g; it is taken as %g.\n", tag,
                  static_cast<int>(setting.value), fromFixed(axis.minValue),
                  fromFixed(axis.maxValue), fromFixed(clampToAxis(axis, value)));
    }
  }
}

// Asks the input to hold the whole font at once when its buffer can: the varied glyphs read
// glyf, gvar, hmtx, loca and HVAR back and forth.
void bufferWholeFont(FontInput* input) {
  if (input->fd < 0 || input->size == kUnknownSize || input->size > input->capacity) return;
  peekBytes(input, 0, static_cast<std::size_t>(input->size));
}

// True when an instance before the index-th has the index-th's name records, so that its files
// would be named alike and the later ones would replace the earlier ones'.
bool namedLikeAnEarlierInstance(const AxisTable& axes, int index, const NamedInstance& named) {
  for (int i = 0; i < index; ++i) {
    NamedInstance earlier;
    if (!readNamedInstance(axes, i, earlier)) continue;
    const bool samePostScriptName =
        named.postScriptNameID != kNoNameID && earlier.postScriptNameID == named.postScriptNameID;
    const bool sameSubfamily = named.postScriptNameID == kNoNameID &&
                               earlier.postScriptNameID == kNoNameID &&
                               earlier.subfamilyNameID == named.subfamilyNameID;
    if (samePostScriptName || sameSubfamily) return true;
  }
  return false;
}

}  // namespace

void findInstanceNames(Workspace& work, const ConversionRequest& request, InstanceNames& names) {
  names = InstanceNames{};
  if (request.instance == kFontAsItIs) return;
  const TableView name = tableView(work.directory, work.job.input, makeTag("name"));
  if (request.instance == kSettingsLocation) {
    const Settings& settings = *work.job.settings;
    for (int i = 0; i < settings.axisSettingCount; ++i) {
      char item[32];
      char tag[5];
      tagText(settings.axisSettings[i].tag, tag);
      std::snprintf(item, sizeof item, "%s%d", tag,
                    static_cast<int>(settings.axisSettings[i].value));
      const std::size_t length = std::strlen(names.label);
      std::snprintf(names.label + length, sizeof names.label - length, "%s", item);
    }
    joinedPostScriptName(name, names.label, names.postScriptName, sizeof names.postScriptName);
    return;
  }
  NamedInstance named;
  if (!readNamedInstance(work.instance.axes, request.instance, named)) return;
  char text[kInstanceNameSize];
  const bool hasPostScriptName = named.postScriptNameID != kNoNameID &&
                                 findNameText(name, named.postScriptNameID, text, sizeof text) &&
                                 text[0] != '\0';
  const bool hasSubfamilyName =
      !hasPostScriptName && findNameText(name, named.subfamilyNameID, text, sizeof text);
  // Earlier instances are looked through only for one with a name (a nameless one's place names it
  // already), so a font of many nameless instances costs no more than their number.
  const bool ownName = (hasPostScriptName || hasSubfamilyName) &&
                       !namedLikeAnEarlierInstance(work.instance.axes, request.instance, named);
  if (ownName && hasPostScriptName) {
    appendKept(names.label, sizeof names.label, text, false);
    appendKept(names.postScriptName, sizeof names.postScriptName, text, true);
  } else if (ownName) {
    appendKept(names.label, sizeof names.label, text, false);
    joinedPostScriptName(name, names.label, names.postScriptName, sizeof names.postScriptName);
  }
  // An instance without a name that a file can carry, or with an earlier one's, is named by its
  // place in fvar.
  if (names.label[0] == '\0') {
    std::snprintf(names.label, sizeof names.label, "instance%d", request.instance + 1);
    joinedPostScriptName(name, names.label, names.postScriptName, sizeof names.postScriptName);
  }
}

std::int16_t openInstance(Workspace& work, const ConversionRequest& request,
                          std::uint64_t directoryStart, bool warn) {
  InstanceRecords& records = work.instance;
  FontJob& job = work.job;
  records.active = false;
  records.names = InstanceNames{};
  if (request.instance == kFontAsItIs) return 0;
  VarFault fault = openVariableFont(job.input, directoryStart, records.font);
  if (fault != VarFault::none) {
    return reportFault(job, "The tables of the variable font cannot be read: %s.\n",
                       faultText(fault));
  }
  if (records.font.fvar.length() == 0) {
    if (request.instance != kSettingsLocation) {
      return reportFault(job, "The font has no `fvar' table, so no named instance %d.\n",
                         request.instance);
    }
    if (warn && job.settings->axisSettingCount > 0) {
      reportFault(job, "The font has no variation axes; -x leaves it as it is.\n");
    }
    return 0;
  }
  fault = readAxes(records.font.fvar, records.font.avar, records.axes);
  if (fault != VarFault::none) {
    return reportFault(job, "The `fvar' or `avar' table cannot be read: %s.\n", faultText(fault));
  }
  if (request.instance >= 0) {
    NamedInstance named;
    if (!readNamedInstance(records.axes, request.instance, named)) {
      return reportFault(job, "The `fvar' table has no named instance %d.\n", request.instance);
    }
    instanceUserLocation(records.axes, named, records.user);
  } else {
    settingsLocation(job, records.axes, warn, records.user);
  }
  Location location;
  normaliseLocation(records.axes, records.user, location);
  fault = prepareInstance(records.font, location, records.instance);
  if (fault != VarFault::none) {
    return reportFault(job, "The `gvar', `HVAR' or `MVAR' table cannot be read: %s.\n",
                       faultText(fault));
  }
  findInstanceNames(work, request, records.names);
  bufferWholeFont(job.input);
  records.active = true;
  return 0;
}

std::int16_t applyInstance(Workspace& work, bool cffOutlines) {
  InstanceRecords& records = work.instance;
  if (!records.active) return 0;
  FontJob& job = work.job;
  const VariationInstance& instance = records.instance;
  int faulty = 0;
  const int charCount = job.settings->charCount;
  // The glyphs that several codes' composites share are varied once.
  startKeepingBounds(records.glyphs);
  for (int code = 0; code < charCount; ++code) {
    if (!isMapped(job, code)) continue;
    const std::uint16_t glyph = job.glyphIndex[code];
    std::int32_t advance = job.advanceWidth[code];
    if (cffOutlines) {
      // CFF2 charstrings have no widths: hmtx's, moved by HVAR.
      double delta = 0;
      if (advanceDelta(instance.hvar, instance.hvarScalars, glyph, delta)) {
        advance += roundToUnit(delta);
      }
    } else {
      VariedGlyph varied;
      if (varyGlyph(instance, records.glyphs, glyph, varied) != VarFault::none) {
        ++faulty;
        continue;
      }
      advance = varied.advance;
      job.yMax[code] = varied.hasBounds ? varied.yMax : 0;
      job.yMin[code] = varied.hasBounds ? varied.yMin : 0;
    }
    job.advanceWidth[code] = static_cast<std::uint16_t>(advance < 0        ? 0
                                                        : advance > 0xFFFF ? 0xFFFF
                                                                           : advance);
  }
  stopKeepingBounds(records.glyphs);
  if (faulty > 0) {
    reportFault(job, "%d glyph%s cannot be varied; %s the metrics of the default instance.\n",
                faulty, faulty == 1 ? "" : "s", faulty == 1 ? "it keeps" : "they keep");
  }
  double value = 0;
  if (axisUserValue(records.axes, records.user, makeTag("slnt"), value)) {
    const std::int32_t angle = italicAngleAt(value);
    job.italicAngle =
        Fixed{static_cast<std::int16_t>(angle >> 16), static_cast<std::uint16_t>(angle & 0xFFFF)};
    job.slanted = angle != 0;
  }
  if (axisUserValue(records.axes, records.user, makeTag("wght"), value)) {
    job.usWeightClass = weightClassAt(value);
  }
  if (axisUserValue(records.axes, records.user, makeTag("wdth"), value)) {
    job.usWidthClass = widthClassAt(value);
  }

  char where[256];
  locationText(records.axes, records.user, where, sizeof where);
  job.currentTag = 0;
  plComment(job, 0, "Instance: %s, %s",
            records.names.label[0] != '\0' ? records.names.label : "default", where);
  // post's underline as MVAR moves it; the post reader said the default instance's.
  const TableView post = tableView(work.directory, job.input, makeTag("post"));
  std::int16_t position = 0;
  std::int16_t thickness = 0;
  if (instance.mvar.present && post.s16(8, position) && post.s16(10, thickness)) {
    job.currentTag = makeTag("MVAR");
    infoComment(job, 2, "underlinePosition: %d",
                static_cast<int>(variedMetric(instance, makeTag("undo"), position)));
    infoComment(job, 2, "underlineThickness: %d",
                static_cast<int>(variedMetric(instance, makeTag("unds"), thickness)));
    job.currentTag = 0;
  }
  return 0;
}

}  // namespace orvale
