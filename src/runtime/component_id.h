#pragma once

#include <cstdint>

namespace Runtime {

// The numbers under which the service registers its components.
enum class ComponentId : std::uint32_t {
  TaskManager = 144,
  MachineManager = 145,
  FileManager = 146,
  DiskManager = 149,
  ConfigurationManager = 182,
  MountManager = 196,
  AgentRegistration = 214,
  DwipManager = 229,
  PostOffice = 272,
  ObjectRegistry = 273,
  EnvironmentAccessor = 292,
  UnitFactoryProvider = 298,
  MessageProcessor = 304,
  Brain = 308,
  RootKeyProvider = 317,
  MessagingSystem = 319,
  SessionManager = 344,
  ArchiveManager = 365,
  MessageTranslator = 381,
  Facade = 382,
  ProtectionScheduler = 495,
  HttpTransport = 583,
  AgentConfiguration = 594,
  Profiles = 627,
  IdpTokenProvider = 708,
  AgentCoreClient = 722,
  TenantSettings = 742,
};

}  // namespace Runtime
