/*
 * Declares the texts of the job framework as message keys, some for errors and some for the
 * descriptions that jobs give of themselves. Braces with a number mark where an argument goes, so
 * the order of the arguments is part of each message.
 */
#pragma once

#include "common/text/message_key.h"

// The text behind GetDefaultResultError, whose error is shared, so it has no place for arguments.
// By contrast, ErrorThrownKey with the operation "Starting a job" reads "Starting a job failed
// with an error."
ZQM_MESSAGE(Async, DefaultResultKey, "The job has produced no result.")
ZQM_MESSAGE(Async, CancelledKey, "The operation was cancelled.")
ZQM_MESSAGE(Async, ActionRefusedKey, "The job accepts no more actions.")

// {0} is the name of the operation.
ZQM_MESSAGE(Async, ErrorThrownKey, "{0} failed with an error.")
ZQM_MESSAGE(Async, StdExceptionThrownKey, "{0} failed with an exception: {1}")
ZQM_MESSAGE(Async, UnknownExceptionThrownKey, "{0} failed with an unknown exception.")
ZQM_MESSAGE(Async, JobStartKey, "Starting a job")
ZQM_MESSAGE(Async, JobCompletionKey, "Handling the result of a job")

ZQM_MESSAGE(Async, ActionErrorKey, "An action failed with an error.")
ZQM_MESSAGE(Async, ActionStdExceptionKey, "An action failed with an exception: {0}")
ZQM_MESSAGE(Async, ActionUnknownExceptionKey, "An action failed with an unknown exception.")

// Descriptions of jobs.
ZQM_MESSAGE(Async, GenericJobKey, "Running an asynchronous job.")
ZQM_MESSAGE(Async, CyclicJobKey, "Repeating an action.")
ZQM_MESSAGE(Async, AsynchronizerJobKey, "Running a stream of actions.")
ZQM_MESSAGE(Async, ConsumedActionJobKey, "Running one action of a stream.")
ZQM_MESSAGE(Async, ExclusiveCaptureJobKey, "Waiting for exclusive access.")
ZQM_MESSAGE(Async, SharedCaptureJobKey, "Waiting for shared access.")
ZQM_MESSAGE(Async, BarrierJobKey, "Waiting for a group of actions.")
ZQM_MESSAGE(Async, SemaphoreJobKey, "Running an action in its turn.")
