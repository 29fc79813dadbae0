// The occluders map stand-in's one step with an effect: after generation
// each graph is compacted and counts the change, as it is when no
// persistent occluder cuts it.

#include "src/pathlib/OccludersMapStandIn.h"

#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"

namespace PathLib
{

void COccludersMap::OnGraphGeneration()
{
    for (uint32_t i = 0; i < m_area.GetGraphCount(); ++i)
    {
        CNavigationGraph* graph = m_area.GetGraph(i);
        graph->DeleteMarked();
        ++graph->m_changeCounter;
    }
}

} // namespace PathLib
