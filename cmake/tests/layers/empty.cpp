// The layering check configures only; nothing is compiled.
