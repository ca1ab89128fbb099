// The catalogue rows of the release's art files, and the name lookup.
#include "viewer/catalogue.h"

namespace viewer {

constexpr CatalogueRow Catalogue[CatalogueRows] = {
    {"KOLVA.ANS   ", "Kolva Logo         by Vexmor"},
    {"VIEWLOGO.ANS", "Viewer Logo        by Vexmor"},
    {"DUSKPORT.ANS", "Dusk Harbour      by Quilnet"},
    {"IRONLOTS.ANS", "Iron Lotus         by Tazmir"},
    {"GLASSEYE.ANS", "Glass Eye          by Orvane"},
    {"STORMCAT.ANS", "Storm Cat         by Quilnet"},
    {"NEONRAIN.ANS", "Neon Rain          by Zeffik"},
    {"OLDMILL.ANS ", "The Old Mill       by Tazmir"},
    {"SKULLKEY.ANS", "Skull Key         by Mothrel"},
    {"MOONFISH.ANS", "Moon Fish          by Orvane"},
    {"CHROMEKV.ANS", "Chrome Kolva       by Zeffik"},
    {"WIZARD.ANS  ", "The Wizard        by Mothrel"},
    {"FROSTBIT.ANS", "Frostbite          by Vexmor"},
    {"REDDUNE.ANS ", "Red Dune          by Quilnet"},
    {"ANTHILL.ANS ", "Ant Hill           by Tazmir"},
    {"BIGCITY.ANS ", "Big City Lights    by Orvane"},
    {"SERPENT.ANS ", "Serpent            by Zeffik"},
    // Two-page pieces: both pages carry the same description.
    {"KVINFO1.ANS ", "Kolva Info          by Kolva"},
    {"KVINFO2.ANS ", "Kolva Info          by Kolva"},
    {"KVMEMB1.ANS ", "Member List         by Kolva"},
    {"KVMEMB2.ANS ", "Member List         by Kolva"},
    {"GREETS.ANS  ", "Greetings         by Mothrel"},
    {"JOINUS.ANS  ", "Join Kolva         by Vexmor"},
    {"ENDPAGE.ANS ", "The End        by Kolva & Co"},
};

namespace {

constexpr int Length(const char* s) {
  int n = 0;
  while (s[n] != 0) ++n;
  return n;
}

constexpr bool RowsHaveTheirWidths() {
  for (const CatalogueRow& row : Catalogue) {
    if (Length(row.name) != NameWidthInRow || Length(row.description) != DescriptionWidthInRow) {
      return false;
    }
  }
  return true;
}

}  // namespace

static_assert(RowsHaveTheirWidths(), "catalogue names are 12 and descriptions 28 characters");

const char* LookUpDescription(const Text<12>& name) {
  const char* found = nullptr;
  // Every row is compared; the names are all different, so one matches.
  for (const CatalogueRow& row : Catalogue) {
    if (name.length != NameWidthInRow) continue;
    bool same = true;
    for (uint8_t i = 0; i < NameWidthInRow; ++i) {
      if (name.chars[i] != row.name[i]) same = false;
    }
    if (same) found = row.description;
  }
  return found;
}

}  // namespace viewer
