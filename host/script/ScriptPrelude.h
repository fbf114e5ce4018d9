// The ECMAScript half of the script engine, run in every heap before the script: the proxies through
// which scripts reach script objects and their elements, File, Enumeration and the global helpers.
// It is called with the host's native functions and the global object, and answers the functions the
// native half calls (wrap, makeFile, makeEnum, plain).
#pragma once

#include <string_view>

namespace hostscript {

// The text evaluates to one function, and nothing is defined until the native half calls it with
// host and global. A property read on a wrapped object first tries a few fixed names such as
// equals and isValid, then lets host.memberKind choose: 1 reads a property, 2 gives a function
// that calls the method, 3 gives a collection proxy. Arguments and assigned values go through
// plain, which passes host-tagged objects unchanged and copies other data, so a cyclic value ends
// in a RangeError at depth 64. Collections turn an index such as "0" into a request for that
// element, while "01" is an ordinary key.
inline constexpr std::string_view kScriptPrelude = R"JS((function (host, global) {
  'use strict';
  var MAX_DEPTH = 64;
  var INDEX = /^(0|[1-9][0-9]*)$/;

  // A copy of a value that holds only data: the host reads it without running script code, so
  // getters and proxies of the script run here, before the host looks.
  function plain(v, depth) {
    if (v === null || (typeof v !== 'object' && typeof v !== 'function')) return v;
    if (host.kindOf(v) !== '') return v;
    if (typeof v === 'function') throw new TypeError('a function cannot be passed to the host');
    if (depth >= MAX_DEPTH) throw new RangeError('the value is nested deeper than ' + MAX_DEPTH + ' levels');
    var out, i, keys;
    if (Array.isArray(v)) {
      out = [];
      for (i = 0; i < v.length; i++) out.push(plain(v[i], depth + 1));
      return out;
    }
    out = {};
    keys = Object.keys(v);
    for (i = 0; i < keys.length; i++) out[keys[i]] = plain(v[keys[i]], depth + 1);
    return out;
  }

  function argList(a) {
    var out = [];
    for (var i = 0; i < a.length; i++) out.push(plain(a[i], 0));
    return out;
  }

  function collection(t, name) {
    var c = {
      item: function (i) { return host.elements(t, name, 1, Number(i)); },
      itemByName: function (n) { return host.elements(t, name, 3, plain(n, 0)); },
      itemByID: function (id) { return host.elements(t, name, 4, plain(id, 0)); },
      everyItem: function () { return host.elements(t, name, 2); },
      indexOf: function (o) { return host.indexOf(o); },
      add: function () { return host.addElement(t, name, argList(arguments)); },
      toString: function () { return '[elements ' + name + ']'; }
    };
    c.toArray = c.everyItem;
    return new Proxy(c, {
      get: function (target, key) {
        if (key === 'length') return host.elements(t, name, 0);
        if (typeof key === 'number' || (typeof key === 'string' && INDEX.test(key)))
          return host.elements(t, name, 1, Number(key));
        return target[key];
      },
      set: function () { return false; }
    });
  }

  var objectHandler = {
    get: function (t, key) {
      if (typeof key !== 'string') return undefined;
      switch (key) {
        case 'equals':
          return function (other) {
            return other !== null && typeof other === 'object' && host.kindOf(other) === 'o' && host.same(t, other);
          };
        case 'objectType': return host.typeCode(t);
        case 'isValid': return function () { return host.isValid(t); };
        case 'toString': return function () { return '[object ' + host.typeName(t) + ']'; };
        case 'valueOf': return function () { return this; };
        case 'toJSON': case 'constructor': case 'then': case 'inspect': return undefined;
      }
      switch (host.memberKind(t, key)) {
        case 1: return host.getProperty(t, key);
        case 2: return function () { return host.callMethod(t, key, argList(arguments)); };
        case 3: return collection(t, key);
      }
      return host.noMember(t, key);
    },
    set: function (t, key, value) {
      if (typeof key !== 'string') return false;
      host.setProperty(t, key, plain(value, 0));
      return true;
    },
    has: function (t, key) { return typeof key === 'string' && host.memberKind(t, key) !== 0; },
    deleteProperty: function () { return false; }
  };

  function baseName(p) {
    var s = p.replace(/\/+$/, '');
    var i = s.lastIndexOf('/');
    return i < 0 ? s : s.substring(i + 1);
  }

  function File(path) {
    if (!(this instanceof File)) return new File(path);
    if (path instanceof File) path = path.path;
    path = String(path);
    if (path === '') throw new TypeError('a file needs a path');
    host.tag(this, 'f', path);
    Object.defineProperty(this, 'path', { value: path, enumerable: true });
  }
  File.prototype = {
    constructor: File,
    get name() { return baseName(this.path); },
    get extension() {
      var n = baseName(this.path);
      var i = n.lastIndexOf('.');
      return i <= 0 ? '' : n.substring(i + 1);
    },
    get parent() {
      var s = this.path.replace(/\/+$/, '');
      var i = s.lastIndexOf('/');
      return i < 0 ? new File('.') : new File(i === 0 ? '/' : s.substring(0, i));
    },
    child: function (name) { return new File(this.path.replace(/\/+$/, '') + '/' + String(name)); },
    exists: function () { return host.fileExists(this.path); },
    isFolder: function () { return host.fileIsFolder(this.path); },
    read: function () { return host.fileRead(this.path); },
    write: function (text) { host.fileWrite(this.path, String(text)); },
    open: function () { host.fileOpen(this.path); },
    toString: function () { return this.path; }
  };

  function Enumeration(code) {
    if (!(this instanceof Enumeration)) return new Enumeration(code);
    if (code instanceof Enumeration) code = code.code;
    var c = host.enumCode(String(code));
    host.tag(this, 'e', c);
    Object.defineProperty(this, 'code', { value: c, enumerable: true });
    Object.defineProperty(this, 'name', { value: host.enumName(c), enumerable: true });
  }
  Enumeration.prototype.toString = function () { return this.name || this.code; };
  Enumeration.prototype.equals = function (o) { return o instanceof Enumeration && o.code === this.code; };

  global.File = File;
  global.Enumeration = Enumeration;
  global.enumeration = function (code) { return new Enumeration(code); };
  global.translate = function (key) { return host.translate(String(key)); };
  global.print = function () {
    var parts = [];
    for (var i = 0; i < arguments.length; i++) parts.push(String(arguments[i]));
    host.print(parts.join(' '));
  };
  delete global.Duktape;

  return {
    wrap: function (handle) { return new Proxy(handle, objectHandler); },
    makeFile: function (path) { return new File(path); },
    // Made without asking the host again: the host calls this while it pushes an answer.
    makeEnum: function (code, name) {
      var e = Object.create(Enumeration.prototype);
      host.tag(e, 'e', code);
      Object.defineProperty(e, 'code', { value: code, enumerable: true });
      Object.defineProperty(e, 'name', { value: name, enumerable: true });
      return e;
    },
    plain: function (v) { return plain(v, 0); }
  };
}))JS";

}  // namespace hostscript
