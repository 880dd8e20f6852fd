// The names of the CFF builder and its checks that the CFF and charstring tests use unqualified.
#pragma once

#include <vector>

#include "cff_builder.h"
#include "cff_checks.h"
#include "outline/cff.h"
#include "support.h"

using fixture::Bytes;
using fixture::cff::boundsOf;
using fixture::cff::buildCff;
using fixture::cff::BuiltCff;
using fixture::cff::CffRecipe;
using fixture::cff::charstring;
using fixture::cff::charstringBounds;
using fixture::cff::DictEntry;
using fixture::cff::fixed;
using fixture::cff::FontDictRecipe;
using fixture::cff::joined;
using fixture::cff::kEscaped;
using fixture::cff::kFine;
using fixture::cff::kFineEm;
using fixture::cff::longInteger;
using fixture::cff::MemoryTable;
using fixture::cff::openStatus;
using fixture::cff::Operand;
using fixture::cff::PrivateRecipe;
using fixture::cff::raw;
using fixture::cff::real;
using fixture::cff::Result;
using fixture::cff::sharedFont;
using fixture::cff::standardSid;
using fixture::cff::Token;
using fixture::cff::Whole;
using orvale::CffStatus;
using Tokens = std::vector<Token>;
