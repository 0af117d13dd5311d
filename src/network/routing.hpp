#pragma once

// The route table lives in its own module; this header stays for the rebuild sequence's include.
#include "network/routes.hpp"
