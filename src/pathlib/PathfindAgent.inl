// TPathfindAgent member templates (placeholder until written).
#pragma once
