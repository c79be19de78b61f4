#pragma once

namespace Por::Construction {
class UnitFactory;
}

// Stores the service's unit factory, which lives until the process ends. On failure the result is
// not 0 and nothing is stored. Use it through Por::GetFactory.
extern "C" int GetPorViewUnitFactory(const Por::Construction::UnitFactory** factory);
