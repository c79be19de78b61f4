#pragma once

#include "common/text/message_key.h"

// The labels of an error chain's text.
ZQM_MESSAGE(Common, ErrorLabelKey, "Error")
ZQM_MESSAGE(Common, CauseLabelKey, "Cause")
ZQM_MESSAGE(Common, LineTagLabelKey, "Line tag")
ZQM_MESSAGE(Common, FileLabelKey, "File")
ZQM_MESSAGE(Common, FunctionLabelKey, "Function")
ZQM_MESSAGE(Common, NoErrorTextKey, "No error.")

// Not a message: the ICU name of the language's local code page.
ZQM_MESSAGE(Common, LocalCodePageKey, "UTF-8")

ZQM_MESSAGE(Common, InvalidUtf8Key, "The text is not valid UTF-8.")
ZQM_MESSAGE(Common, InvalidGuidKey,
            "'{0}' is not a GUID of the form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.")
ZQM_MESSAGE(Common, ResourceMissingKey, "A string is missing from the module's resources.")
ZQM_MESSAGE(Common, LibraryNotLoadedKey, "A shared library could not be loaded.")
ZQM_MESSAGE(Common, SymbolMissingKey, "A shared library lacks a required function.")
ZQM_MESSAGE(Common, TrailingBackslashKey, "The command line ends with a lone backslash.")
ZQM_MESSAGE(Common, UnclosedQuoteKey, "A quotation mark in the command line is not closed.")
ZQM_MESSAGE(Common, NoMoreTokensKey, "The command line has no more arguments.")
ZQM_MESSAGE(Common, EmptyTokenKey, "A token to search for is empty.")
