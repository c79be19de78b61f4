#include "platform/unit_factory.h"

#include "por/model/factory.h"

extern "C" int GetPorViewUnitFactory(const Por::Construction::UnitFactory** factory) {
  if (factory == nullptr) return 1;
  *factory = &Por::GetInMemoryUnitFactory();
  return 0;
}
