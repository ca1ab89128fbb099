// The catalogue: the art files shipped with the viewer, with their titles
// and credits.
#pragma once

#include <cstdint>

#include "viewer/text.h"

namespace viewer {

struct CatalogueRow {
  const char* name;         // 12 characters: 8.3 name padded with blanks
  const char* description;  // 28 characters: title ... credit
};

constexpr uint8_t CatalogueRows = 24;
constexpr uint8_t NameWidthInRow = 12;
constexpr uint8_t DescriptionWidthInRow = 28;
extern const CatalogueRow Catalogue[CatalogueRows];

// The description of the row whose name equals `name` exactly (12
// characters, case counts), or nullptr.
const char* LookUpDescription(const Text<12>& name);

}  // namespace viewer
