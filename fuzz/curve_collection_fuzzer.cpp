// Curve collections and single curve files, both versions, through the curve manager.
#include "FuzzFileSource.h"

#include "engine/core/CurveManager.h"

// Puts the same bytes through two readers of the shared curve manager: first as a collection whose
// curves are evaluated, then as a single curve file.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource& source = Fuzz::FuzzFileSource::instance();
    Tavrin::CurveManager* curves = Tavrin::CurveManager::getInstancePtr();
    source.serve("/Curves/fuzz.curves", data, size);
    curves->loadCurveCollection("/Curves/fuzz.curves", Tavrin::SharedPtr<Tavrin::Callback>());
    for (auto const& entry : curves->getCurves()) {
        if (!entry.second.curve.isNull())
            entry.second.curve->evaluate(0.5f);
    }
    curves->unloadCurveCollection("/Curves/fuzz.curves");

    // The source holds one path at a time, so this replaces the collection, which has been read
    // and unloaded by now.
    source.serve("/Curves/fuzz.curve", data, size);
    Tavrin::SharedPtr<Tavrin::Curve> single;
    curves->getCurve(&single, "/Curves/fuzz.curve", Tavrin::SharedPtr<Tavrin::Callback>());
    if (!single.isNull())
        single->evaluate(0.25f);
    // Gives up the local reference first, so that it does not count as a user of the curve during
    // optimize.
    single = Tavrin::SharedPtr<Tavrin::Curve>();
    curves->optimize();
    return 0;
}
