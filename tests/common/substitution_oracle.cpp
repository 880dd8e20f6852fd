// The module's feature substitutions and HarfBuzz's, for the tests of substitution_builder.h
// (the builders are in substitution_builder.cpp, which the fuzz seeds use without HarfBuzz).
#include <hb.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

#include "base/font_input.h"
#include "base/font_job.h"
#include "base/settings.h"
#include "base/table_view.h"
#include "harfbuzz_shaper.h"
#include "layout/gdef.h"
#include "layout/layout.h"
#include "layout/substitutions.h"
#include "substitution_builder.h"
#include "support.h"

namespace layout_fixture {

SubstitutionRun runSubstitutions(const Bytes& gdef, const Bytes& gsub,
                                 const std::vector<std::string>& features, std::uint16_t glyphCount,
                                 int infoLevel) {
  // The two tables one after another, as in a font file.
  Bytes file(12, 0);
  const auto gdefOffset = static_cast<std::uint32_t>(file.size());
  file.insert(file.end(), gdef.begin(), gdef.end());
  file.resize(file.size() + (4 - file.size() % 4) % 4);
  const auto gsubOffset = static_cast<std::uint32_t>(file.size());
  file.insert(file.end(), gsub.begin(), gsub.end());
  support::InputFile input(file, 24);  // a small buffer: spans cross refills

  std::FILE* output = std::tmpfile();
  std::FILE* console = std::tmpfile();
  if (output == nullptr || console == nullptr) throw std::runtime_error("tmpfile failed");
  orvale::Settings settings;
  settings.infoLevel = static_cast<std::int16_t>(infoLevel);
  settings.console = console;
  auto job = std::make_unique<orvale::FontJob>();
  job->settings = &settings;
  job->inputPath = "test.ttf";
  job->input = input.input();
  job->output = output;
  job->glyphCount = glyphCount;

  orvale::LayoutGlyphs set;
  orvale::clearLayoutGlyphs(set);
  auto classes = std::make_unique<orvale::GlyphClasses>();
  job->currentTag = orvale::makeTag("GDEF");
  const orvale::TableView gdefView =
      gdef.empty()
          ? orvale::TableView()
          : orvale::TableView(input.input(), gdefOffset, static_cast<std::uint32_t>(gdef.size()));
  orvale::readGlyphClasses(*job, gdefView, set, *classes);

  std::vector<std::uint32_t> tags;
  for (const std::string& feature : features) tags.push_back(fixture::tagNumber(feature));
  auto work = std::make_unique<orvale::FeatureSubstitutions>();
  orvale::LayoutDamage damage = orvale::noDamage(orvale::makeTag("GSUB"));
  job->currentTag = orvale::makeTag("GSUB");
  const orvale::TableView gsubView(input.input(), gsubOffset,
                                   static_cast<std::uint32_t>(gsub.size()));
  orvale::readFeatureSubstitutions(*job, gsubView, nullptr, tags.data(),
                                   static_cast<int>(tags.size()), damage, *work);
  SubstitutionRun run;
  for (std::uint32_t glyph = 1; glyph < glyphCount; ++glyph) {
    const auto g = static_cast<std::uint16_t>(glyph);
    run.substitutes[g] = orvale::substituteGlyph(*job, *work, *classes, g, damage);
  }
  run.found = work->found;
  run.subtables = work->subtableCount;
  run.skipped = damage.skipped;
  run.comments = support::readAll(output);
  run.console = support::readAll(console);
  std::fclose(output);
  std::fclose(console);
  return run;
}

std::map<std::uint32_t, int> harfBuzzGlyphs(const Bytes& font,
                                            const std::vector<std::uint32_t>& characters,
                                            const std::vector<std::string>& features) {
  const std::string bytes(font.begin(), font.end());
  hbtest::Font hbFont(bytes);
  std::vector<hb_feature_t> settings = hbtest::onlyFeature("");
  for (const std::string& tag : features) {
    hb_feature_t feature;
    if (!hb_feature_from_string(("+" + tag).c_str(), -1, &feature)) {
      throw std::invalid_argument("not a feature: " + tag);
    }
    settings.push_back(feature);
  }
  hbtest::Shaper shaper(hbFont.font(), std::move(settings));
  std::map<std::uint32_t, int> glyphs;
  for (const std::uint32_t character : characters) {
    const hbtest::Shaped shaped = shaper.shape({character});
    glyphs[character] = shaped.glyphs.size() == 1 ? shaped.glyphs[0] : -1;
  }
  return glyphs;
}

}  // namespace layout_fixture
