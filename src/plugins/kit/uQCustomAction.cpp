/*
 * Keeps the action interface's virtual destructor in the kit library.
 */
#include "uQCustomAction.h"

IQCustomAction::~IQCustomAction() = default;
