// Handing a loaded collection to qel: one layer object per record, in display order, with
// its place, name, state bits and regions, appended to the variant.
#pragma once

#include "layers/layer_collection.h"
#include "qel/machine.h"

namespace stratum::natives {

// Creates the layer object of every record of the collection (CLAYERINFOSET for a layer
// set, else CLAYERINFO) and appends it to the variant with APPENDLAYER(layer, in set): the
// childCount records after a set with true, every other with false. Raises what the
// sends and the region forms raise.
void AppendLayerObjects(qel::Machine* machine, const LayerCollection& collection);

} // namespace stratum::natives
