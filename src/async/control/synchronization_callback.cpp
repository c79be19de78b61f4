#include "async/control/synchronization_callback.h"

#include "async/core/service.h"
#include "common/diagnostics/assert.h"
#include "common/thread/tls.h"

namespace Async {

bool SynchronizationCallback::Invoke(Job* awaited) {
  ++requests_;
  return suppression_ > 0 || Run(awaited);
}

void SynchronizationCallback::InvokeChain(Job* awaited) {
  SynchronizationCallback* callback = this;
  while (callback != nullptr && !callback->Invoke(awaited)) callback = callback->GetNext();
}

void SynchronizationCallback::AdjustSuppression(int delta) {
  if (delta == 0) return;
  const int before = suppression_.fetch_add(delta);
  if (before > 0 && before + delta <= 0 && requests_ != 0) InvokeChain(nullptr);
}

ScopedSynchronizationCallback::ScopedSynchronizationCallback()
    : storage_(*GetSynchronizationCallbackStorage()) {
  storage_.Push(this);
}

ScopedSynchronizationCallback::~ScopedSynchronizationCallback() {
  const SynchronizationCallback* const popped = storage_.Pop();
  ZQM_ASSERT(popped == this);
}

void ScopedSynchronizationCallback::SetNext(SynchronizationCallback* next) {
  ZQM_ASSERT_AS(next_ == nullptr, "Next == 0");
  next_ = next;
}

TlsSynchronizationCallbackStorage::TlsSynchronizationCallbackStorage()
    : key_(Common::Tls::Alloc()) {}

TlsSynchronizationCallbackStorage::~TlsSynchronizationCallbackStorage() { Common::Tls::Free(key_); }

SynchronizationCallback* TlsSynchronizationCallbackStorage::GetTop() {
  return static_cast<SynchronizationCallback*>(Common::Tls::GetValue(key_));
}

void TlsSynchronizationCallbackStorage::SetTop(SynchronizationCallback* callback) {
  Common::Tls::SetValue(key_, callback);
}

void TlsSynchronizationCallbackStorage::Push(ScopedSynchronizationCallback* callback) {
  SynchronizationCallback* const top = GetTop();
  if (top != nullptr) callback->AdjustSuppression(top->GetSuppression());
  callback->SetNext(top);
  SetTop(callback);
}

SynchronizationCallback* TlsSynchronizationCallbackStorage::Pop() {
  SynchronizationCallback* const top = GetTop();
  if (top == nullptr) return nullptr;
  SynchronizationCallback* const next = top->GetNext();
  SetTop(next);
  if (next != nullptr) next->AdjustSuppression(top->GetSuppression() - next->GetSuppression());
  return top;
}

void TlsSynchronizationCallbackStorage::Run(Job* awaited) {
  if (SynchronizationCallback* top = GetTop()) top->InvokeChain(awaited);
}

SynchronizationCallbackStorage* GetSynchronizationCallbackStorage() {
  if (Service* service = GetService()) return service->GetSynchronizationCallbackStorage();
  static TlsSynchronizationCallbackStorage fallback;
  return &fallback;
}

void RunSynchronizationCallbacks(Job* awaited) {
  GetSynchronizationCallbackStorage()->Run(awaited);
}

}  // namespace Async
