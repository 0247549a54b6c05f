#pragma once

// The deploy watch lives with the forge, which the review gate reaches too.
#include "forge/deploy_watch.h"
