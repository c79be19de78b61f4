/*
 * Turns plan commands and the events of a run into stored objects, reading from the store and
 * writing through one transaction. What is read is a copy, so a change counts only once it is Put.
 * BeginRun makes the two activities of a run; SetProgress and EndRuns find them again by the
 * plan's id among those not yet completed. EndRuns also updates the plan's protection item and the
 * instance, and adds a recovery point on success. Every time that a ledger writes is the one taken
 * at its construction.
 */
#include "host/engine/ledger.h"

#include <algorithm>
#include <ctime>
#include <ranges>

#include "activity/activity_utils.h"
#include "activity/records/activity.h"
#include "activity/records/progress.h"
#include "common/text/utf8.h"
#include "http/errors.h"
#include "por/handle/value_getter.h"
#include "por/ops/arrays.h"
#include "por/ops/traits.h"
#include "por/query/constraints.h"
#include "protection/commands.h"
#include "protection/plan.h"

namespace Host {
namespace {

using namespace Dori::Protection;
using Common::Guid;
using Common::String;
using Por::Unit;
namespace Plain = Duv::History::Plain;

constexpr std::string_view kInstanceType = "InstanceManagement::Instance";
constexpr std::string_view kSliceType = "DMS::Cache::Slice";

// Where the simulated backups claim to be, and what they claim to be.
constexpr char kBackupFolder[] = "/backups/";
constexpr Por::DWord kArchiveType = 2;
constexpr Por::QWord kSliceSize = 1024;

// Plans come from outside, so a value of another kind counts as missing.
template <typename T>
T Read(const Por::ConstUnit& unit, std::string_view path) {
  // A missing path and a value of another type both give T(), such as a null Guid or an empty
  // string, so callers test for that instead of catching an error.
  const Por::View::Unit* const value = unit.Get(path).Find();
  return value != nullptr ? Por::Util::GetValueOr<T>(*value) : T();
}

template <typename T>
void Write(const Unit& unit, std::string_view path, const T& value) {
  unit.Get(path).Set(unit.GetFactory().Create(value));
}

// A new object, or the pattern of all objects of the type.
Unit OfType(std::string_view type) {
  Unit unit;
  unit.Apply(Por::Is(type));
  return unit;
}

// The same, with one property.
template <typename T>
Unit OfType(std::string_view type, std::string_view path, const T& value) {
  const Unit unit = OfType(type);
  Write(unit, path, value);
  return unit;
}

// Serves both as the pattern that finds a plan's protection item and as the start of a new one.
// The item has an ID of its own, so the plan is matched through its Local.PlanID.
Unit ProtectionOf(const Guid& planId) {
  return OfType(kItemProtectionType, ".Local.PlanID", planId);
}

Por::Construction::UnitPtr ArrayOf(Por::Construction::UnitPtr element) {
  auto array = Por::GetFactory().CreateArray();
  Por::AddUnitToArray(*array, std::move(element));
  return array;
}

Guid AssignNewId(const Unit& object) {
  const Guid id = Common::GenerateGuid();
  Write(object, "ID", id);
  Por::MarkAsPrimaryKey(object.Get("ID"));
  return id;
}

// The sender chooses a plan's traits, and must not pass it off as a machine or an activity.
void MakePlanOnly(Unit& plan) {
  // Must be read before the trait is removed, since the removal loses what the sender said. A
  // default plan then gets both types, any other only kPlanType.
  const bool isDefault =
      Por::Util::HasTraitWithValue(plan.GetUnit(), "Is", Common::ToUtf16String(kDefaultPlanType));
  Por::Util::RemoveTrait(plan.GetUnit(), "Is");
  plan.Apply(Por::Is(kPlanType));
  if (isDefault) plan.Apply(Por::Is(kDefaultPlanType));
}

// Each run makes an archive of its own, since the path is the recovery point's key.
String MakeArchivePath(String name, unsigned number) {
  // A slash in the name would split the path into folders. A plan "a/b" gives /backups/a_b.kzrx
  // for number 1 and /backups/a_b-2.kzrx for number 2; a plan without a name is filed as "Backup".
  std::ranges::replace(name, u'/', u'_');
  return Common::ToUtf16String(kBackupFolder) + (name.empty() ? u"Backup" : name) +
         Common::ToUtf16String(number == 1 ? "" : "-" + std::to_string(number)) + u".kzrx";
}

}  // namespace

Ledger::Ledger(const ObjectStore& store, ObjectStore::Transaction& changes)
    : store_(store), changes_(changes), now_(std::time(nullptr)) {}

void Ledger::PutPlan(const Por::View::Unit& given) {
  Unit plan(given);
  const auto id = Por::Util::GetValue<Guid>(plan.Get("ID"));
  MakePlanOnly(plan);
  // A centralized plan that names its central plan is stored as a deployed one. Where that
  // reference is null, missing or of another type, the origin stays as given.
  if (Read<Por::DWord>(plan, "Origin") == PlanOrigin::kCentralized &&
      !Read<Guid>(plan, "CentralizedProtectionPlan").IsNull()) {
    Write(plan, "Origin", PlanOrigin::kCentrallyDeployed);
  }
  // The store tells a default plan and an ordinary one apart, even under one id.
  const Object former = store_.FindFirst(OfType(kPlanType, "ID", id).GetUnit());
  // When the identities differ, Put would not replace the former plan but leave two under one id,
  // so the former is erased first.
  if (former && IdentityOf(*former) != IdentityOf(plan.GetUnit())) changes_.Erase(*former);
  changes_.Put(plan.GetUnit());

  // Only a plan that replaces another takes over the stored protection item, and with it the last
  // status. Otherwise, or when no item is found, a new one starts with its own id and as not run.
  const Unit stored = former ? ReadFirst(ProtectionOf(id)) : Unit();
  const Unit protection = stored ? stored : ProtectionOf(id);
  if (!stored) {
    AssignNewId(protection);
    Write(protection, ".LastFinishInfo.Status", PlanStatus::kNotRun);
  }
  // Looked up at each deployment, as the new version of a plan may name another instance in its
  // inclusions.
  Write(protection, "InstanceID", Read<Guid>(FindInstance(plan), "ID"));
  changes_.Put(protection.GetUnit());
}

void Ledger::ErasePlan(const Guid& planId) {
  // A default plan carries kPlanType too, so this pattern finds the plan whichever of the two it
  // is.
  changes_.EraseMatching(Dml::ViewSpec(OfType(kPlanType, "ID", planId).GetUnitPtr()));
  changes_.EraseMatching(Dml::ViewSpec(ProtectionOf(planId).GetUnitPtr()));
}

Guid Ledger::RecordCommand(const Duv::Message& command, std::string_view title) {
  const Unit activity = MakeActivity(command, Common::ToUtf16String(title));
  activity.Get(".Details.Specific").SetString(Plain::kInfrastructuralActivity);
  Write(activity, ".Details.CommandID", command.requestType);
  Write(activity, "Result", Common::Error());
  // The empty error stands for success. The activity is completed before its only Put, so it is
  // not stored as unfinished, and EndRuns does not come upon it later.
  Complete(activity, {});
  changes_.Put(activity.GetUnit());
  return Read<Guid>(activity, "ID");
}

Guid Ledger::BeginRun(const Guid& planId, const Duv::Message& command) {
  const Unit plan = ReadFirst(OfType(kPlanType, "ID", planId));
  if (!plan)
    throw Common::Error(Http::kNotFound, "There is no plan " + Common::GuidToString(planId) + ".");
  const Unit instance = FindInstance(plan);
  const auto planName = Read<String>(plan, "Name");
  const auto instanceName = Read<String>(instance, "FullPath");

  // Makes one activity of the run. A null `root` makes the plan's own, marked as the process root
  // with children; any other makes the backup's, tied to the plan's by ProcessRoot. Both carry the
  // plan's id, by which ReadUnfinished finds them. The names and the instance's id are copied in
  // as well, so that the end of the run is recorded for what it began with, even if the plan has
  // been deployed anew meanwhile.
  const auto begin = [&](const String& title, const Guid& commandId, const Guid& root) {
    const Unit activity = MakeActivity(command, title);
    activity.Get(".Details.Specific").SetString(Plain::kBusinessActivity);
    Write(activity, ".Details.CommandID", commandId);
    Write(activity, ".Details.HasChildren", root.IsNull());
    Write(activity, ".Details.IsProcessRoot", root.IsNull());
    const Unit environment = activity.Get("Environment");
    Write(environment, "ProtectionPlanID", planId);
    Write(environment, "ProtectionPlanName", planName);
    Write(environment, "InstanceID", Read<Guid>(instance, "ID"));
    Write(environment, "InstanceName", instanceName);
    if (const auto id = Read<Guid>(plan, "CentralizedProtectionPlan"); !id.IsNull()) {
      Write(environment, "CentralizedProtectionPlan", id);
    }
    if (!root.IsNull()) Write(environment, "ProcessRoot", root);
    changes_.Put(activity.GetUnit());
    return Read<Guid>(activity, "ID");
  };
  // The plan's activity comes first because the backup's needs its id.
  const Guid root = begin(u"Backup plan '" + planName + u"'", kPlanBackupCommandId, {});
  begin(u"Backing up '" + instanceName + u"'", kBackupCommandId, root);
  return root;
}

// Both activities of the run get the same figure, out of kProgressTotal. Without an unfinished
// activity nothing is written.
void Ledger::SetProgress(const Guid& planId, std::uint32_t current) {
  for (const Unit& activity : ReadUnfinished(planId)) {
    Write(activity, ".Progress.Current", current);
    Write(activity, ".Progress.Timestamp", now_);
    changes_.Put(activity.GetUnit());
  }
}

void Ledger::EndRuns(const std::optional<Guid>& planId, const Common::Error& result) {
  // Children first, which makes the plan's activity the one that finished last.
  const std::vector<Unit> activities = ReadUnfinished(planId);
  for (const Unit& activity : activities | std::views::reverse) {
    Complete(activity, result);
    changes_.Put(activity.GetUnit());
    // The backup's activity has the same environment as the plan's, so going on with both would
    // record one run's outcome twice.
    if (Read<Guid>(activity, ".Details.CommandID") != kPlanBackupCommandId) continue;
    RecordOutcome(activity.Get("Environment"), result);
    if (result.IsSuccess()) AddRecoveryPoint(activity.Get("Environment"));
  }
}

std::vector<Unit> Ledger::ReadUnfinished(const std::optional<Guid>& planId) const {
  const Unit pattern = Duv::Util::MakeActivityTypePattern();
  // Any state but completed counts as unfinished, not only the running state that MakeActivity
  // sets.
  pattern.Get("State").Apply(Por::Not(Duv::ActivityState::kCompleted));
  if (planId) Write(pattern, ".Environment.ProtectionPlanID", *planId);
  std::vector<Unit> activities;
  for (const Object& object : store_.FindAll(pattern.GetUnit())) activities.emplace_back(*object);
  return activities;
}

// An empty handle, which tests as false, stands for no match.
Unit Ledger::ReadFirst(const Unit& pattern) const {
  const Object object = store_.FindFirst(pattern.GetUnit());
  return object ? Unit(*object) : Unit();
}

// The one that the first source names as "<machine>@<instance>", or else the store's first.
Unit Ledger::FindInstance(const Unit& plan) const {
  const Unit sources = plan.Get(".Target.Inclusions");
  if (sources.IsArray() && sources.GetArraySize() != 0) {
    // The text after the first "@" is taken as the id. Without an "@", find gives npos, and npos +
    // 1 wraps to 0, so the whole key is tried. A key that is no Guid, or an id that no stored
    // instance has, leads to the fallback below.
    const auto key = Read<String>(sources.GetElement(0).ToConstUnit(), ".Key.LocalID");
    if (Guid id; Common::StringToGuid(id, key.substr(key.find(u'@') + 1))) {
      if (const Unit named = ReadFirst(OfType(kInstanceType, "ID", id))) return named;
    }
  }
  return ReadFirst(OfType(kInstanceType));
}

Unit Ledger::MakeActivity(const Duv::Message& command, const String& title) const {
  const Unit activity(Plain::Activity(Por::GetFactory()).CloneUnit());
  AssignNewId(activity);
  Write(activity, "Name", title);
  Write(activity, "State", Duv::ActivityState::kRunning);
  Write(activity, "Status", Duv::ActivityStatus::kOk);
  if (command.origin) Write(activity, ".Origin.ParentProcess", command.origin->ParentProcess);
  // The Progress object is set whole before its fields are written, since setting it later would
  // replace them.
  activity.Get("Progress").Set(Plain::CoreProgress(Por::GetFactory()).CloneUnit());
  Write(activity, ".Progress.Current", Por::DWord{0});
  Write(activity, ".Progress.Total", kProgressTotal);
  for (const char* time : {".Period.CreationTime", ".Period.StartTime", ".Progress.Timestamp"}) {
    Write(activity, time, now_);
  }
  return activity;
}

// Changes only the handle, which the caller must still Put. After a failure the progress stays
// where it was: a run cancelled at 40 of 100 still shows 40.
void Ledger::Complete(const Unit& activity, const Common::Error& result) const {
  Write(activity, "State", Duv::ActivityState::kCompleted);
  Write(activity, "Status",
        result.IsSuccess() ? Duv::ActivityStatus::kOk : Duv::ActivityStatus::kError);
  Write(activity, "CompletionResult", result);
  Write(activity, ".Period.FinishTime", now_);
  Write(activity, ".Progress.Timestamp", now_);
  if (result.IsSuccess()) Write(activity, ".Progress.Current", kProgressTotal);
}

void Ledger::RecordOutcome(const Unit& environment, const Common::Error& result) {
  // An item or an instance that the store no longer has is passed over, so the rest of the outcome
  // is still recorded.
  if (const Unit protection =
          ReadFirst(ProtectionOf(Read<Guid>(environment, "ProtectionPlanID")))) {
    Write(protection, ".LastFinishInfo.Status",
          result.IsSuccess() ? PlanStatus::kOk : PlanStatus::kError);
    Write(protection, ".LastFinishInfo.Time", now_);
    Write(protection, ".LastFinishInfo.CompletionResult", result);
    changes_.Put(protection.GetUnit());
  }
  if (const Unit instance =
          ReadFirst(OfType(kInstanceType, "ID", Read<Guid>(environment, "InstanceID")))) {
    // Every outcome moves LastBackupTry, but only success moves LastBackup, so the two differ
    // after a failed run.
    Write(instance, "LastBackupTry", now_);
    if (result.IsSuccess()) Write(instance, "LastBackup", now_);
    changes_.Put(instance.GetUnit());
  }
}

void Ledger::AddRecoveryPoint(const Unit& environment) {
  const auto planName = Read<String>(environment, "ProtectionPlanName");
  const auto sliceNumbered = [&planName](unsigned number) {
    return OfType(kSliceType, "ID", MakeArchivePath(planName, number));
  };
  // Takes the first number whose path is free. With Docs.kzrx and Docs-2.kzrx stored, a plan
  // "Docs" gets Docs-3.kzrx; if Docs.kzrx has gone since, it gets that path again.
  unsigned number = 1;
  while (store_.FindFirst(sliceNumbered(number).GetUnit())) ++number;

  const Unit planAttribute;
  planAttribute.Get("first").SetString("plan-name");
  planAttribute.Get("second").SetString(planName);

  const Unit slice = sliceNumbered(number);
  slice.Get("DisplayedName").SetString("Backup " + std::to_string(number));
  const Unit attributes = slice.Get("Attributes");
  Write(attributes, ".Archive.Type", kArchiveType);
  Write(attributes, ".Archive.Settings.ProtectedByPassword", false);
  attributes.Get(".Archive.Settings.Attributes").Set(ArrayOf(planAttribute.Copy()));
  Write(attributes, "CreationTime", now_);
  Write(attributes, "Size", kSliceSize);
  // ArrayOf takes over the unit that it is given, so it gets a copy and the activity's environment
  // keeps its own.
  attributes.Get("Instances").Set(ArrayOf(environment.Get("InstanceID").Copy()));
  attributes.Get(".Location.ID").SetString(kBackupFolder);
  attributes.Get(".Location.Name").SetString("Backups");
  attributes.Get(".Location.Kind.LocationKind").SetString("LOCAL_FOLDER_LOCATION");
  changes_.Put(slice.GetUnit());
}

}  // namespace Host
