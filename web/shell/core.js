// The app core, compiled to WebAssembly, behind the three calls the panel
// makes of it: an event in, the answer to one effect request in, the view
// model out. Every reply is the core's reply text, {"ok": ...} or
// {"err": message}, exactly as the desktop panel receives it.
import createDwbCore from "./dwb_core.js";

export class WasmCore {
  // `module` is an instantiated core module (see loadCore).
  constructor(module) {
    this.m = module;
  }

  // One event as JSON text ("\"Refresh\"", {"SetMode":"week"}); the reply text.
  send(eventJson) {
    return this.#call((p) => this.m._dwb_core_update(p), eventJson);
  }

  // The output for pending effect `id` as JSON text; the reply text.
  respond(id, outputJson) {
    return this.#call((p) => this.m._dwb_core_resolve(id >>> 0, p), outputJson);
  }

  // The view model's reply text.
  view() {
    return this.#take(this.m._dwb_core_view());
  }

  #call(fn, text) {
    const size = this.m.lengthBytesUTF8(text) + 1;
    const p = this.m._malloc(size);
    this.m.stringToUTF8(text, p, size);
    try {
      return this.#take(fn(p));
    } finally {
      this.m._free(p);
    }
  }

  #take(p) {
    if (p === 0) return null;
    const text = this.m.UTF8ToString(p);
    this.m._dwb_free_string(p);
    return text;
  }
}

// Instantiates a fresh core: each instance has its own memory and so its own
// model. `options` go to the module factory (Node passes `wasmBinary`, the
// bytes of dwb_core.wasm; a browser lets the module fetch the file beside it).
export async function loadCore(options = {}) {
  return new WasmCore(await createDwbCore(options));
}
