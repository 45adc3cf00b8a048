#include "Models/AuthContext.h"

const AuthContext AuthContext::empty{};
