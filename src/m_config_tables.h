#pragma once

#include <cstddef>
#include <span>

#include "m_config.h"

// The fixed part of each configuration variable: its name and type, in file order.
struct ConfigVariableSpec {
    const char *name;
    ConfigType type;
};

inline constexpr std::size_t MAIN_VARIABLE_COUNT = 86;
inline constexpr std::size_t EXTRA_VARIABLE_COUNT = 248;

std::span<const ConfigVariableSpec> M_MainTable();
std::span<const ConfigVariableSpec> M_ExtraTable();
