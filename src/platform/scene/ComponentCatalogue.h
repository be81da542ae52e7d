#pragma once
// Every registered component type with its fields (kind, default, meaning) and callable methods, for
// `lipstick --describe` and docs/components.md: a designer's reference to what a scene file may say.
#include <string>

namespace lip {

class World;

enum class CatalogueFormat { Markdown, Json };

// Defaults are read from a fresh instance of each type, built inert among `world`'s templates and thrown away.
std::string DescribeComponents(World& world, CatalogueFormat format);

}  // namespace lip
