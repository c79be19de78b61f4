// Marks which mutex guards what, so that clang checks the locking at compile time
// (-Wthread-safety). Other compilers see nothing of them.
#pragma once

#if defined(__clang__)
#define ZQM_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ZQM_THREAD_ANNOTATION(x)
#endif

#define ZQM_CAPABILITY(name) ZQM_THREAD_ANNOTATION(capability(name))
#define ZQM_SCOPED_CAPABILITY ZQM_THREAD_ANNOTATION(scoped_lockable)
#define ZQM_GUARDED_BY(mutex) ZQM_THREAD_ANNOTATION(guarded_by(mutex))
#define ZQM_PT_GUARDED_BY(mutex) ZQM_THREAD_ANNOTATION(pt_guarded_by(mutex))
#define ZQM_REQUIRES(...) ZQM_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ZQM_REQUIRES_SHARED(...) ZQM_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define ZQM_ACQUIRE(...) ZQM_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ZQM_ACQUIRE_SHARED(...) ZQM_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define ZQM_TRY_ACQUIRE(...) ZQM_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define ZQM_RELEASE(...) ZQM_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ZQM_RELEASE_SHARED(...) ZQM_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define ZQM_EXCLUDES(...) ZQM_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ZQM_ASSERT_CAPABILITY(mutex) ZQM_THREAD_ANNOTATION(assert_capability(mutex))
#define ZQM_RETURN_CAPABILITY(mutex) ZQM_THREAD_ANNOTATION(lock_returned(mutex))
// Turns the check off for one function. Say beside it why the check cannot follow it.
#define ZQM_NO_THREAD_SAFETY_ANALYSIS ZQM_THREAD_ANNOTATION(no_thread_safety_analysis)
