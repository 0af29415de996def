// The windows and services of variable data and print automation live here.
