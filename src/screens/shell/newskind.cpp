// The news items by kind (the index of the event flag that asks for them):
// how each builds its text. Kinds no operation sets print nothing.
#include "screens/shell/flowtabs.h"

namespace {
using N = NewsText;
}

const NewsKind g_NewsKinds[kNewsKinds] = {
    /* 0 */ {N::None, 0},
    /* 1 pilot returned */        {N::Returned, 1845},
    /* 2 pilot transferred in */  {N::Changed, 1846},
    /* 3 ace transferred out */   {N::Changed, 1847},
    /* 4 mission notice */        {N::Notice, 0},
    /* 5 promotion */             {N::RankList, 7941},
    /* 6 leader killed */         {N::Fallen, 1843},
    /* 7 player took command */   {N::RankList, 7695},
    /* 8 leader wounded */        {N::Fallen, 1844},
    /* 9 training passed */       {N::Plain, 1472},
    /* 10 training failed */      {N::Plain, 1471},
    /* 11 campaign near its end */{N::NearEnd, 0},
    /* 12 spring offensive */     {N::Offensive, 0},
    /* 13 */ {N::Plain, 1557},
    /* 14 */ {N::Plain, 1558},
    /* 15 */ {N::Plain, 1559},
    /* 16 */ {N::Plain, 1560},
    /* 17 */ {N::Plain, 1561},
    /* 18 */ {N::Plain, 1562},
    /* 19 */ {N::Plain, 1503},
    /* 20 */ {N::Plain, 1504},
    /* 21 */ {N::Plain, 1505},
    /* 22 */ {N::Plain, 1506},
    /* 23 */ {N::Plain, 1507},
    /* 24 */ {N::Plain, 1508},
    /* 25-27 */ {N::None, 0}, {N::None, 0}, {N::None, 0},
    /* 28 training best */        {N::Plain, 1437},
    /* 29 */ {N::None, 0},
};
