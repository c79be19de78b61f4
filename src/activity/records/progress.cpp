#include "activity/records/progress.h"

namespace Duv::History::Plain {

using Por::kInBytes;
using Por::Kind;

// clang-format off
const ActivityProgress::Schema ActivityProgress::kSchema{u"Duv::History::Plain::ActivityProgress"};

const CoreProgress::Schema CoreProgress::kSchema{u"Duv::History::Plain::CoreProgress", {
    {"Total", Kind::DWord},
    {"Current", Kind::DWord},
    {"Message", Kind::String},
    {"ApplicationData", Kind::Blob},
    {"Timestamp", Kind::SQWord},
}, {u"Core::Progress"}};

const InfiniteProgress::Schema InfiniteProgress::kSchema{u"Duv::History::Plain::InfiniteProgress"};

const ExtendedActivityProgress::Schema ExtendedActivityProgress::kSchema{
    u"Duv::History::Plain::ExtendedActivityProgress", {
    {"ItemName", Kind::String},
    {"TotalItems", Kind::DWord},
    {"ItemsProcessed", Kind::DWord},
    {"ItemsDeleted", Kind::DWord},
    {"BytesProcessed", Kind::QWord, {kInBytes}},
    {"BytesSaved", Kind::QWord, {kInBytes}},
    {"BytesDeduped", Kind::QWord, {kInBytes}},
    {"ProgressSpeed", Kind::Double},
    {"EstimatedTime", Kind::SQWord},
    {"ElapsedTime", Kind::SQWord},
    {"AdditionalContext", Kind::Array},
}};
// clang-format on

}  // namespace Duv::History::Plain
