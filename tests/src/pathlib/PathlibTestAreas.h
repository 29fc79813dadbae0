#pragma once
// The navigation tests' areas: an area description over one of the
// navigation mesh writer's shapes, and a generation input with one graph for
// each agent size given. Main thread only.

#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/GenerationInput.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <vector>

struct SPathlibTestArea
{
    PathLib::CAreaDescription area;

    explicit SPathlibTestArea(const NavmeshWriter::SShape& shape)
    {
        NavmeshWriter::ApplyShape(shape, area.GetNavmesh());
    }
};

inline PathLib::CGenerationInput PathlibTestInput(const std::vector<float>& sizes = {})
{
    PathLib::CGenerationInput input;
    for (float size : sizes)
        input.m_graphSizes.PushBack(size);
    input.Initialize4Use();
    return input;
}
